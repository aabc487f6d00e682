/*
 * Constant raw-id data for a controller with a single stick, on axes 0 and 1, and one button table
 * that can be searched by logical id or by raw id.
 */
#pragma once

#include "pxe/input/gamepad/PxGamepadAnalogStick.h"
#include "pxe/input/gamepad/PxGamepadInputID.h"
#include "pxe/input/gamepad/id/PxGamepadRawTable.h"

namespace pxe {

// Raw ids of the left Joy-Con held alone: stick descriptors and button tables.
struct SwitchJoyconLeftID {
  SwitchJoyconLeftID() = delete;

  static constexpr PxGamepadAnalogStick LEFT_ANALOG_STICK{0, 1, {.up = 22, .down = 23, .left = 24, .right = 25}};

  // There are no BACK, GUIDE, d-pad or RIGHT_TRIGGER rows, so looking those up finds nothing.
  static constexpr PxGamepadRawEntry BUTTONS[] = {
      {PxGamepadInputID::A, 6},
      {PxGamepadInputID::B, 7},
      {PxGamepadInputID::X, 8},
      {PxGamepadInputID::Y, 9},
      {PxGamepadInputID::LEFT_SHOULDER, 15},
      {PxGamepadInputID::RIGHT_SHOULDER, 16},
      {PxGamepadInputID::START, 12},
      {PxGamepadInputID::LEFT_STICK_CLICK, 13},
      {PxGamepadInputID::LEFT_TRIGGER, 4},
      {PxGamepadInputID::EXTRA_0, 10},
  };
};

}  // namespace pxe

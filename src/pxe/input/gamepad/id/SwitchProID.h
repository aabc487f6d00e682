/*
 * Constant raw-id data for a two-stick controller, with a button table that can be searched by
 * logical id or by raw id.
 */
#pragma once

#include "pxe/input/gamepad/PxGamepadAnalogStick.h"
#include "pxe/input/gamepad/PxGamepadInputID.h"
#include "pxe/input/gamepad/id/PxGamepadRawTable.h"

namespace pxe {

// Raw ids of the Switch Pro controller: stick descriptors and button tables.
struct SwitchProID {
  SwitchProID() = delete;

  // The directions of the two sticks run from 22 to 29, just past the table's highest raw id,
  // EXTRA_0 at 21, so no number names both a button and a direction.
  static constexpr PxGamepadAnalogStick LEFT_ANALOG_STICK{0, 1, {.up = 22, .down = 23, .left = 24, .right = 25}};
  static constexpr PxGamepadAnalogStick RIGHT_ANALOG_STICK{2, 3, {.up = 26, .down = 27, .left = 28, .right = 29}};

  // Every row works both ways: GUIDE gives raw 11 and raw 11 gives GUIDE.
  static constexpr PxGamepadRawEntry BUTTONS[] = {
      {PxGamepadInputID::A, 6},
      {PxGamepadInputID::B, 7},
      {PxGamepadInputID::X, 8},
      {PxGamepadInputID::Y, 9},
      {PxGamepadInputID::LEFT_SHOULDER, 15},
      {PxGamepadInputID::RIGHT_SHOULDER, 16},
      {PxGamepadInputID::BACK, 10},
      {PxGamepadInputID::START, 12},
      {PxGamepadInputID::LEFT_STICK_CLICK, 13},
      {PxGamepadInputID::RIGHT_STICK_CLICK, 14},
      {PxGamepadInputID::GUIDE, 11},
      {PxGamepadInputID::DPAD_UP, 17},
      {PxGamepadInputID::DPAD_DOWN, 18},
      {PxGamepadInputID::DPAD_LEFT, 19},
      {PxGamepadInputID::DPAD_RIGHT, 20},
      {PxGamepadInputID::LEFT_TRIGGER, 4},
      {PxGamepadInputID::RIGHT_TRIGGER, 5},
      {PxGamepadInputID::EXTRA_0, 21},
  };
};

}  // namespace pxe

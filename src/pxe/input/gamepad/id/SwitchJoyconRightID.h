#pragma once

#include "pxe/input/gamepad/PxGamepadAnalogStick.h"
#include "pxe/input/gamepad/PxGamepadInputID.h"
#include "pxe/input/gamepad/id/PxGamepadRawTable.h"

namespace pxe {

// Raw ids of the right Joy-Con held alone: stick descriptors and button tables.
// Its one stick is reported as the left stick, and its click as the left stick click.
struct SwitchJoyconRightID {
  SwitchJoyconRightID() = delete;

  static constexpr PxGamepadAnalogStick LEFT_ANALOG_STICK{0, 1, {.up = 22, .down = 23, .left = 24, .right = 25}};

  static constexpr PxGamepadRawEntry BUTTONS[] = {
      {PxGamepadInputID::A, 6},
      {PxGamepadInputID::B, 7},
      {PxGamepadInputID::X, 8},
      {PxGamepadInputID::Y, 9},
      {PxGamepadInputID::LEFT_SHOULDER, 15},
      {PxGamepadInputID::RIGHT_SHOULDER, 16},
      {PxGamepadInputID::START, 12},
      {PxGamepadInputID::LEFT_STICK_CLICK, 13},
      {PxGamepadInputID::GUIDE, 11},
      {PxGamepadInputID::RIGHT_TRIGGER, 5},
      {PxGamepadInputID::EXTRA_0, 10},
  };
};

}  // namespace pxe

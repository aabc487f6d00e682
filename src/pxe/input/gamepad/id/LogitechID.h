#pragma once

#include "pxe/input/gamepad/PxGamepadAnalogStick.h"
#include "pxe/input/gamepad/PxGamepadInputID.h"
#include "pxe/input/gamepad/id/PxGamepadRawTable.h"

namespace pxe {

// Raw ids of Logitech controllers in their own raw layout: stick descriptors and button tables.
// GUIDE is raw -5, which no control has, so it never reads as pressed; the face buttons 0 to 3 share
// their numbers with the stick axes.
struct LogitechID {
  LogitechID() = delete;

  static constexpr PxGamepadAnalogStick LEFT_ANALOG_STICK{0, 1, {.up = 24, .down = 25, .left = 26, .right = 27}};
  static constexpr PxGamepadAnalogStick RIGHT_ANALOG_STICK{2, 3, {.up = 28, .down = 29, .left = 30, .right = 31}};

  static constexpr PxGamepadRawEntry BUTTONS[] = {
      {PxGamepadInputID::X, 0},
      {PxGamepadInputID::A, 1},
      {PxGamepadInputID::B, 2},
      {PxGamepadInputID::Y, 3},
      {PxGamepadInputID::LEFT_SHOULDER, 4},
      {PxGamepadInputID::RIGHT_SHOULDER, 5},
      {PxGamepadInputID::LEFT_TRIGGER, 6},
      {PxGamepadInputID::RIGHT_TRIGGER, 7},
      {PxGamepadInputID::BACK, 8},
      {PxGamepadInputID::START, 9},
      {PxGamepadInputID::LEFT_STICK_CLICK, 10},
      {PxGamepadInputID::RIGHT_STICK_CLICK, 11},
      {PxGamepadInputID::DPAD_UP, 16},
      {PxGamepadInputID::DPAD_DOWN, 17},
      {PxGamepadInputID::DPAD_LEFT, 18},
      {PxGamepadInputID::DPAD_RIGHT, 19},
      {PxGamepadInputID::GUIDE, -5},
  };
};

}  // namespace pxe

/*
 * Holds the constant raw ids for one controller model: two sticks with their direction buttons,
 * and the table from logical to raw ids.
 */
#pragma once

#include "pxe/input/gamepad/PxGamepadAnalogStick.h"
#include "pxe/input/gamepad/PxGamepadInputID.h"
#include "pxe/input/gamepad/id/PxGamepadRawTable.h"

namespace pxe {

// Raw ids of OUYA controllers: stick descriptors and button tables.
// The guide button reports the raw id 0x1000012.
struct OUYAID {
  OUYAID() = delete;

  // The direction ids 23 to 30 lie above the D-pad's 17 to 20, so stick directions and real
  // buttons keep separate states.
  static constexpr PxGamepadAnalogStick LEFT_ANALOG_STICK{0, 1, {.up = 23, .down = 24, .left = 25, .right = 26}};
  static constexpr PxGamepadAnalogStick RIGHT_ANALOG_STICK{2, 3, {.up = 27, .down = 28, .left = 29, .right = 30}};

  // BACK and START have no entry. PxGamepad checks the large GUIDE id through buttonAt, which
  // returns null past the end of its vector and does not grow it.
  static constexpr PxGamepadRawEntry BUTTONS[] = {
      {PxGamepadInputID::A, 6},
      {PxGamepadInputID::B, 7},
      {PxGamepadInputID::X, 8},
      {PxGamepadInputID::Y, 9},
      {PxGamepadInputID::LEFT_SHOULDER, 15},
      {PxGamepadInputID::RIGHT_SHOULDER, 16},
      {PxGamepadInputID::LEFT_STICK_CLICK, 13},
      {PxGamepadInputID::RIGHT_STICK_CLICK, 14},
      {PxGamepadInputID::GUIDE, 16777234},
      {PxGamepadInputID::DPAD_UP, 17},
      {PxGamepadInputID::DPAD_DOWN, 18},
      {PxGamepadInputID::DPAD_LEFT, 19},
      {PxGamepadInputID::DPAD_RIGHT, 20},
      {PxGamepadInputID::LEFT_TRIGGER, 4},
      {PxGamepadInputID::RIGHT_TRIGGER, 5},
  };
};

}  // namespace pxe

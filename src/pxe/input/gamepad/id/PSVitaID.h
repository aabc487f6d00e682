/*
 * Holds the constant raw ids for one handheld: two sticks with their direction buttons, and the
 * table from logical to raw ids.
 */
#pragma once

#include "pxe/input/gamepad/PxGamepadAnalogStick.h"
#include "pxe/input/gamepad/PxGamepadInputID.h"
#include "pxe/input/gamepad/id/PxGamepadRawTable.h"

namespace pxe {

// Raw ids of the PS Vita: stick descriptors and button tables.
struct PSVitaID {
  PSVitaID() = delete;

  // Directions start at 21, right after the last D-pad id, so the two sticks and the buttons share
  // no button slot.
  static constexpr PxGamepadAnalogStick LEFT_ANALOG_STICK{0, 1, {.up = 21, .down = 22, .left = 23, .right = 24}};
  static constexpr PxGamepadAnalogStick RIGHT_ANALOG_STICK{2, 3, {.up = 25, .down = 26, .left = 27, .right = 28}};

  // GUIDE, the triggers and the stick clicks have no entry in this table.
  static constexpr PxGamepadRawEntry BUTTONS[] = {
      {PxGamepadInputID::A, 6},
      {PxGamepadInputID::B, 7},
      {PxGamepadInputID::X, 8},
      {PxGamepadInputID::Y, 9},
      {PxGamepadInputID::LEFT_SHOULDER, 15},
      {PxGamepadInputID::RIGHT_SHOULDER, 16},
      {PxGamepadInputID::BACK, 10},
      {PxGamepadInputID::START, 12},
      {PxGamepadInputID::DPAD_UP, 17},
      {PxGamepadInputID::DPAD_DOWN, 18},
      {PxGamepadInputID::DPAD_LEFT, 19},
      {PxGamepadInputID::DPAD_RIGHT, 20},
  };
};

}  // namespace pxe

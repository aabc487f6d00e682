/*
 * Holds constant tables that tie logical gamepad ids to raw ids, one table per attachment, along
 * with the sticks that go with them. The same raw id can mean different buttons in different
 * tables, so a table must be used with the attachment it describes.
 */
#pragma once

#include "pxe/input/gamepad/PxGamepadAnalogStick.h"
#include "pxe/input/gamepad/PxGamepadInputID.h"
#include "pxe/input/gamepad/id/PxGamepadRawTable.h"

namespace pxe {

// Raw ids of a Wii remote seen through a Mayflash adapter, by attachment: stick descriptors and button tables.
// Both sticks of the classic controller report their directions on the same raw ids 26 to 29.
struct MayflashWiiRemoteID {
  MayflashWiiRemoteID() = delete;

  // These direction ids are the D-pad entries of DEFAULT, which lets axis movement act as a D-pad.
  // If axis 0 goes unflipped from 0 to -1, it crosses the 0.5 threshold on the negative side and
  // presses raw 24, which is DPAD_LEFT.
  static constexpr PxGamepadAnalogStick REMOTE_DPAD{
      0,
      1,
      {.up = 22, .down = 23, .left = 24, .right = 25, .threshold = 0.5, .mode = PxAnalogToDigitalMode::ONLY_DIGITAL}};
  static constexpr PxGamepadAnalogStick LEFT_ANALOG_STICK{0, 1, {.up = 26, .down = 27, .left = 28, .right = 29}};
  static constexpr PxGamepadAnalogStick RIGHT_ANALOG_STICK{2, 3, {.up = 26, .down = 27, .left = 28, .right = 29}};

  static constexpr PxGamepadRawEntry DEFAULT[] = {
      {PxGamepadInputID::A, 10},         {PxGamepadInputID::B, 11},          {PxGamepadInputID::X, 8},
      {PxGamepadInputID::Y, 9},          {PxGamepadInputID::BACK, 12},       {PxGamepadInputID::START, 13},
      {PxGamepadInputID::GUIDE, 19},     {PxGamepadInputID::DPAD_UP, 22},    {PxGamepadInputID::DPAD_DOWN, 23},
      {PxGamepadInputID::DPAD_LEFT, 24}, {PxGamepadInputID::DPAD_RIGHT, 25},
  };

  // The D-pad is on raw 4 to 7 here, not on the 22 to 25 of DEFAULT. POINTER_X and POINTER_Y use
  // raw 2 and 3, the same numbers as the axes of RIGHT_ANALOG_STICK.
  static constexpr PxGamepadRawEntry NUNCHUK[] = {
      {PxGamepadInputID::A, 10},
      {PxGamepadInputID::B, 11},
      {PxGamepadInputID::X, 8},
      {PxGamepadInputID::Y, 9},
      {PxGamepadInputID::LEFT_SHOULDER, 15},
      {PxGamepadInputID::BACK, 12},
      {PxGamepadInputID::START, 13},
      {PxGamepadInputID::GUIDE, 19},
      {PxGamepadInputID::DPAD_UP, 4},
      {PxGamepadInputID::DPAD_DOWN, 5},
      {PxGamepadInputID::DPAD_LEFT, 6},
      {PxGamepadInputID::DPAD_RIGHT, 7},
      {PxGamepadInputID::LEFT_TRIGGER, 14},
      {PxGamepadInputID::POINTER_X, 2, false},
      {PxGamepadInputID::POINTER_Y, 3, false},
  };

  // Raw 12 and 13 are the triggers here but BACK and START in the other two tables, and raw 14 is
  // the left shoulder where NUNCHUK has the left trigger.
  static constexpr PxGamepadRawEntry CLASSIC_CONTROLLER[] = {
      {PxGamepadInputID::A, 10},
      {PxGamepadInputID::B, 11},
      {PxGamepadInputID::X, 8},
      {PxGamepadInputID::Y, 9},
      {PxGamepadInputID::LEFT_SHOULDER, 14},
      {PxGamepadInputID::RIGHT_SHOULDER, 15},
      {PxGamepadInputID::BACK, 16},
      {PxGamepadInputID::START, 17},
      {PxGamepadInputID::GUIDE, 19},
      {PxGamepadInputID::DPAD_UP, 4},
      {PxGamepadInputID::DPAD_DOWN, 5},
      {PxGamepadInputID::DPAD_LEFT, 6},
      {PxGamepadInputID::DPAD_RIGHT, 7},
      {PxGamepadInputID::LEFT_TRIGGER, 12},
      {PxGamepadInputID::RIGHT_TRIGGER, 13},
  };
};

}  // namespace pxe

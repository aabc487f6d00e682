/*
 * Holds the raw ids of a remote whose numbering changes with what is plugged into it, so each
 * attachment has its own button table. Raw 9, for example, is X on the bare remote, A with the
 * nunchuk and B with the classic controller. PxAttachmentMapping reads these members by name from
 * its ID parameter, so they must keep the names it uses.
 */
#pragma once

#include "pxe/input/gamepad/PxGamepadAnalogStick.h"
#include "pxe/input/gamepad/PxGamepadInputID.h"
#include "pxe/input/gamepad/id/PxGamepadRawTable.h"

namespace pxe {

// Raw ids of the Wii remote, by attachment: stick descriptors and button tables.
// REMOTE_DPAD reads the remote's d-pad as a stick whose directions are only digital; the tilt ids
// name raw axes, so they are followed from the logical id only.
struct WiiRemoteID {
  WiiRemoteID() = delete;

  // Direction ids 22 to 25 are also the d-pad rows of DEFAULT, where raw 22 looks up as DPAD_UP.
  static constexpr PxGamepadAnalogStick REMOTE_DPAD{
      0,
      1,
      {.up = 22, .down = 23, .left = 24, .right = 25, .threshold = 0.5, .mode = PxAnalogToDigitalMode::ONLY_DIGITAL}};
  // PxAttachmentMapping selects this stick for both the nunchuk and the classic controller.
  static constexpr PxGamepadAnalogStick LEFT_ANALOG_STICK{0, 1, {.up = 28, .down = 29, .left = 30, .right = 31}};
  static constexpr PxGamepadAnalogStick RIGHT_ANALOG_STICK{2, 3, {.up = 32, .down = 33, .left = 34, .right = 35}};

  static constexpr PxGamepadRawEntry DEFAULT[] = {
      {PxGamepadInputID::A, 11},
      {PxGamepadInputID::B, 12},
      {PxGamepadInputID::X, 9},
      {PxGamepadInputID::Y, 10},
      {PxGamepadInputID::BACK, 14},
      {PxGamepadInputID::START, 13},
      {PxGamepadInputID::GUIDE, 15},
      {PxGamepadInputID::DPAD_UP, 22},
      {PxGamepadInputID::DPAD_DOWN, 23},
      {PxGamepadInputID::DPAD_LEFT, 24},
      {PxGamepadInputID::DPAD_RIGHT, 25},
      {PxGamepadInputID::TILT_PITCH, 2, false},
      {PxGamepadInputID::TILT_ROLL, 3, false},
  };

  // The tilt axes are the reverse of DEFAULT: pitch is raw 3 and roll is raw 2.
  static constexpr PxGamepadRawEntry NUNCHUK[] = {
      {PxGamepadInputID::A, 9},
      {PxGamepadInputID::B, 10},
      {PxGamepadInputID::X, 13},
      {PxGamepadInputID::Y, 14},
      {PxGamepadInputID::LEFT_SHOULDER, 11},
      {PxGamepadInputID::BACK, 16},
      {PxGamepadInputID::START, 15},
      {PxGamepadInputID::GUIDE, 17},
      {PxGamepadInputID::DPAD_UP, 5},
      {PxGamepadInputID::DPAD_DOWN, 6},
      {PxGamepadInputID::DPAD_LEFT, 7},
      {PxGamepadInputID::DPAD_RIGHT, 8},
      {PxGamepadInputID::LEFT_TRIGGER, 12},
      {PxGamepadInputID::TILT_PITCH, 3, false},
      {PxGamepadInputID::TILT_ROLL, 2, false},
  };

  // This table has no tilt rows; with this attachment, axes 2 and 3 belong to RIGHT_ANALOG_STICK.
  static constexpr PxGamepadRawEntry CLASSIC_CONTROLLER[] = {
      {PxGamepadInputID::A, 10},
      {PxGamepadInputID::B, 9},
      {PxGamepadInputID::X, 11},
      {PxGamepadInputID::Y, 12},
      {PxGamepadInputID::LEFT_SHOULDER, 15},
      {PxGamepadInputID::RIGHT_SHOULDER, 16},
      {PxGamepadInputID::BACK, 18},
      {PxGamepadInputID::START, 17},
      {PxGamepadInputID::GUIDE, 19},
      {PxGamepadInputID::DPAD_UP, 5},
      {PxGamepadInputID::DPAD_DOWN, 6},
      {PxGamepadInputID::DPAD_LEFT, 7},
      {PxGamepadInputID::DPAD_RIGHT, 8},
      {PxGamepadInputID::LEFT_TRIGGER, 13},
      {PxGamepadInputID::RIGHT_TRIGGER, 14},
      {PxGamepadInputID::EXTRA_0, 20},
      {PxGamepadInputID::EXTRA_1, 21},
  };
};

}  // namespace pxe

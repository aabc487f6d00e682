#pragma once

#include "pxe/input/gamepad/PxGamepadAnalogStick.h"
#include "pxe/input/gamepad/PxGamepadInputID.h"
#include "pxe/input/gamepad/id/PxGamepadRawTable.h"

// The raw-id classes of every controller model: each model's stick
// descriptors and its table of buttons (logical id and raw id). They have no
// instances; the mappings read them, and the sticks are shared by every
// gamepad of a model.

namespace pxe {

// Raw ids of XInput controllers, which are also the platform's own raw layout:
// stick descriptors and button table. GUIDE has no control of its own here:
// it is raw -1 both ways.
struct XInputID {
  XInputID() = delete;

  static constexpr PxGamepadAnalogStick LEFT_ANALOG_STICK{0, 1, {.up = 21, .down = 22, .left = 23, .right = 24}};
  static constexpr PxGamepadAnalogStick RIGHT_ANALOG_STICK{2, 3, {.up = 25, .down = 26, .left = 27, .right = 28}};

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
      {PxGamepadInputID::GUIDE, -1},
      {PxGamepadInputID::DPAD_UP, 17},
      {PxGamepadInputID::DPAD_DOWN, 18},
      {PxGamepadInputID::DPAD_LEFT, 19},
      {PxGamepadInputID::DPAD_RIGHT, 20},
      {PxGamepadInputID::LEFT_TRIGGER, 4},
      {PxGamepadInputID::RIGHT_TRIGGER, 5},
  };
};

// Raw ids of PS4 controllers: stick descriptors and button tables.
// The triggers are axes read by value: their raw ids do not name them back.
struct PS4ID {
  PS4ID() = delete;

  static constexpr PxGamepadAnalogStick LEFT_ANALOG_STICK{0, 1, {.up = 22, .down = 23, .left = 24, .right = 25}};
  static constexpr PxGamepadAnalogStick RIGHT_ANALOG_STICK{2, 3, {.up = 26, .down = 27, .left = 28, .right = 29}};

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
      {PxGamepadInputID::LEFT_TRIGGER, 4, false},
      {PxGamepadInputID::RIGHT_TRIGGER, 5, false},
  };
};

// Raw ids of MFi controllers: stick descriptors and button tables.
// The buttons are those of the PS4 controller; only the sticks differ.
struct MFiID {
  MFiID() = delete;

  static constexpr PxGamepadAnalogStick LEFT_ANALOG_STICK{0, 1, {.up = 21, .down = 22, .left = 23, .right = 24}};
  static constexpr PxGamepadAnalogStick RIGHT_ANALOG_STICK{2, 3, {.up = 25, .down = 26, .left = 27, .right = 28}};

  static constexpr PxGamepadRawTable BUTTONS = PS4ID::BUTTONS;
};

// Raw ids of OUYA controllers: stick descriptors and button tables.
// The guide button reports the raw id 0x1000012.
struct OUYAID {
  OUYAID() = delete;

  static constexpr PxGamepadAnalogStick LEFT_ANALOG_STICK{0, 1, {.up = 23, .down = 24, .left = 25, .right = 26}};
  static constexpr PxGamepadAnalogStick RIGHT_ANALOG_STICK{2, 3, {.up = 27, .down = 28, .left = 29, .right = 30}};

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

// Raw ids of the PS Vita: stick descriptors and button tables.
struct PSVitaID {
  PSVitaID() = delete;

  static constexpr PxGamepadAnalogStick LEFT_ANALOG_STICK{0, 1, {.up = 21, .down = 22, .left = 23, .right = 24}};
  static constexpr PxGamepadAnalogStick RIGHT_ANALOG_STICK{2, 3, {.up = 25, .down = 26, .left = 27, .right = 28}};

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

// Raw ids of the Switch Pro controller: stick descriptors and button tables.
struct SwitchProID {
  SwitchProID() = delete;

  static constexpr PxGamepadAnalogStick LEFT_ANALOG_STICK{0, 1, {.up = 22, .down = 23, .left = 24, .right = 25}};
  static constexpr PxGamepadAnalogStick RIGHT_ANALOG_STICK{2, 3, {.up = 26, .down = 27, .left = 28, .right = 29}};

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

// Raw ids of the left Joy-Con held alone: stick descriptors and button tables.
struct SwitchJoyconLeftID {
  SwitchJoyconLeftID() = delete;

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
      {PxGamepadInputID::LEFT_TRIGGER, 4},
      {PxGamepadInputID::EXTRA_0, 10},
  };
};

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

// Raw ids of the Wii remote, by attachment: stick descriptors and button tables.
// REMOTE_DPAD reads the remote's d-pad as a stick whose directions are only digital; the tilt ids
// name raw axes, so they are followed from the logical id only.
struct WiiRemoteID {
  WiiRemoteID() = delete;

  static constexpr PxGamepadAnalogStick REMOTE_DPAD{
      0,
      1,
      {.up = 22, .down = 23, .left = 24, .right = 25, .threshold = 0.5, .mode = PxAnalogToDigitalMode::ONLY_DIGITAL}};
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

// Raw ids of a Wii remote seen through a Mayflash adapter, by attachment: stick descriptors and button tables.
// Both sticks of the classic controller report their directions on the same raw ids 26 to 29.
struct MayflashWiiRemoteID {
  MayflashWiiRemoteID() = delete;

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

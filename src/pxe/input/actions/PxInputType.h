#pragma once

#include <string>

namespace pxe {

// What an action or a binding reports: on/off, or a value.
enum class PxInputType { DIGITAL = 0, ANALOG = 1 };

// Where a binding reads its input from. The game binds keyboards and gamepads.
enum class PxInputDevice {
  UNKNOWN = 0,
  MOUSE = 1,
  MOUSE_WHEEL = 2,
  KEYBOARD = 3,
  GAMEPAD = 4,
  STEAM_CONTROLLER = 5,
  IPXINPUT_OBJECT = 6,
  OTHER = 7,
  ANDROID = 8,
  ALL = 9,
  NONE = 10,
};

// Which gamepad a gamepad binding follows: the first gamepad with input, every
// gamepad, or (0 and up) one slot of the manager's active list.
struct PxInputDeviceID {
  static constexpr int FIRST_ACTIVE = -2;
  static constexpr int ALL = -1;
};

// "PxInputType.DIGITAL", "PxInputDevice.GAMEPAD" ...
std::string toString(PxInputType type);
std::string toString(PxInputDevice device);

}  // namespace pxe

#pragma once

namespace pxe {

// Controller models; the model chooses a gamepad's mapping.
enum class PxGamepadModel {
  LOGITECH = 0,
  OUYA = 1,
  PS4 = 2,
  PSVITA = 3,
  XINPUT = 4,
  MAYFLASH_WII_REMOTE = 5,
  WII_REMOTE = 6,
  MFI = 7,
  SWITCH_PRO = 8,
  SWITCH_JOYCON_LEFT = 9,
  SWITCH_JOYCON_RIGHT = 10,
  UNKNOWN = 11,
};

// How the dead zone of a stick is judged: each axis alone, or the stick's
// distance from its centre.
enum class PxGamepadDeadZoneMode { INDEPENDENT_AXES = 0, CIRCULAR = 1 };

// What is plugged into a Wii remote.
enum class PxGamepadAttachment { WII_NUNCHUCK = 0, WII_CLASSIC_CONTROLLER = 1, NONE = 2 };

}  // namespace pxe

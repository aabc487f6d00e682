#pragma once

#include "pxe/input/gamepad/PxGamepadAnalogStick.h"
#include "pxe/input/gamepad/PxGamepadInputID.h"
#include "pxe/input/gamepad/id/PS4ID.h"
#include "pxe/input/gamepad/id/PxGamepadRawTable.h"

namespace pxe {

// Raw ids of MFi controllers: stick descriptors and button tables.
// The buttons are those of the PS4 controller; only the sticks differ.
struct MFiID {
  MFiID() = delete;

  static constexpr PxGamepadAnalogStick LEFT_ANALOG_STICK{0, 1, {.up = 21, .down = 22, .left = 23, .right = 24}};
  static constexpr PxGamepadAnalogStick RIGHT_ANALOG_STICK{2, 3, {.up = 25, .down = 26, .left = 27, .right = 28}};

  static constexpr PxGamepadRawTable BUTTONS = PS4ID::BUTTONS;
};

}  // namespace pxe

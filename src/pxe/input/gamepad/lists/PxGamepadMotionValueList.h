#pragma once

#include "pxe/input/gamepad/PxGamepadInputID.h"

namespace pxe {

class PxGamepad;

// A gamepad's tilt values; 0 on models without motion axes.
class PxGamepadMotionValueList {
 public:
  explicit PxGamepadMotionValueList(PxGamepad& gamepad) : gamepad(&gamepad) {}

  PxGamepad* gamepad;

  // Follows the gamepad's current mapping.
  bool isSupported() const;
  double getAxis(int id) const;
  double TILT_PITCH() const { return getAxis(PxGamepadInputID::TILT_PITCH); }
  double TILT_ROLL() const { return getAxis(PxGamepadInputID::TILT_ROLL); }
};

}  // namespace pxe

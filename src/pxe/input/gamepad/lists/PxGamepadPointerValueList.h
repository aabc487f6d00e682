#pragma once

#include "pxe/input/gamepad/PxGamepadInputID.h"

namespace pxe {

class PxGamepad;

// A gamepad's pointer values; 0 on models without pointer axes.
class PxGamepadPointerValueList {
 public:
  explicit PxGamepadPointerValueList(PxGamepad& gamepad) : gamepad(&gamepad) {}

  PxGamepad* gamepad;

  bool isSupported() const;
  double getAxis(int id) const;
  double X() const { return getAxis(PxGamepadInputID::POINTER_X); }
  double Y() const { return getAxis(PxGamepadInputID::POINTER_Y); }
};

}  // namespace pxe

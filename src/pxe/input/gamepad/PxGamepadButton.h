#pragma once

#include "pxe/input/PxInput.h"

namespace pxe {

// The input state of one raw control of a gamepad (its ID is the raw id),
// with the control's value as last polled. A stick's direction button keeps
// the value 0. reset() leaves the value alone.
class PxGamepadButton : public PxInput {
 public:
  explicit PxGamepadButton(int id) : PxInput(id) {}

  double value = 0;
};

}  // namespace pxe

#pragma once

#include "pxe/input/actions/PxActionInput.h"

namespace pxe {

// A key of PxG::keys in one trigger state; ANY and NONE ask the key lists.
class PxActionInputDigitalKeyboard : public PxActionInputDigital {
  KIT_CLASS(PxActionInputDigitalKeyboard)
  PxActionInputDigitalKeyboard(int key, int trigger) : PxActionInputDigital(PxInputDevice::KEYBOARD, key, trigger) {}

  bool check(PxAction& action) override;
};

}  // namespace pxe

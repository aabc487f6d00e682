#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "pxe/input/PxKeyManager.h"
#include "pxe/input/keyboard/PxKeyList.h"

namespace pxe {

// The keyboard, reached as PxG::keys: one input per key of PxKey, and key
// lists with a query per key name.
class PxKeyboard : public PxKeyManager {
  KIT_CLASS(PxKeyboard)
  PxKeyboard();

  std::shared_ptr<PxKeyList> pressed, justPressed, released, justReleased;

  // From "<charCode>_<keyCode>" of a native event to the engine's code.
  std::unordered_map<std::string, int> _nativeCorrection;

  int resolveKeyCode(const kit::KeyboardEvent& event) const override;
};

}  // namespace pxe

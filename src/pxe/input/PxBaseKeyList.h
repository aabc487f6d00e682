#pragma once

#include "platform/core/Object.h"

namespace pxe {

class PxKeyManager;

// The keys of a key manager seen in one input state: `PxG::keys->justPressed`
// and its sisters.
class PxBaseKeyList : public kit::Object {
  KIT_CLASS(PxBaseKeyList)
  PxBaseKeyList(int status, PxKeyManager& keyManager) : status(status), keyManager(&keyManager) {}

  int status;
  PxKeyManager* keyManager;

  // Some known key is in the list's state.
  bool ANY() const;
  // No known key is in the list's state.
  bool NONE() const;
  bool get_ANY() const { return ANY(); }
  bool get_NONE() const { return NONE(); }
};

}  // namespace pxe

#pragma once

namespace pxe {

class PxKeyManager;

// The keys of a key manager seen in one input state: `PxG::keys->justPressed`
// and its sisters.
class PxBaseKeyList {
 public:
  PxBaseKeyList(int status, PxKeyManager& keyManager) : status(status), keyManager(&keyManager) {}
  virtual ~PxBaseKeyList() = default;

  int status;
  PxKeyManager* keyManager;

  // Some known key is in the list's state.
  bool ANY() const;
  // No known key is in the list's state.
  bool NONE() const;
};

}  // namespace pxe

#pragma once

#include "pxe/input/PxBaseKeyList.h"
#include "pxe/input/PxKeyManager.h"
#include "pxe/input/keyboard/PxKey.h"

namespace pxe {

// The keyboard's key lists: one query per key name, so that screens write
// `PxG::keys->justPressed->ENTER()`. ANY and NONE come from the base.
class PxKeyList : public PxBaseKeyList {
 public:
  using PxBaseKeyList::PxBaseKeyList;

  bool check(int keyCode) const { return keyManager->checkStatus(keyCode, status); }

#define PXE_KEY_QUERY(name, code) \
  bool name() const { return check(code); }
  PXE_KEY_NAMES(PXE_KEY_QUERY)
#undef PXE_KEY_QUERY
};

}  // namespace pxe

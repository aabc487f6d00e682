#pragma once

#include "platform/core/Object.h"
#include "pxe/util/IPxDestroyable.h"

namespace pxe {

// Every input manager: reset on state switches, updated once per engine
// update, told of focus changes.
class IPxInputManager : public kit::Object, public IPxDestroyable {
 public:
  virtual void reset() = 0;
  virtual void update() = 0;
  virtual void onFocus() = 0;
  virtual void onFocusLost() = 0;
};

}  // namespace pxe

#pragma once

#include "pxe/input/IPxInputManager.h"

namespace pxe {

// Placeholder until the input devices land: answers nothing, keeps no state.
class PxTouchManager : public IPxInputManager {
  KIT_CLASS(PxTouchManager)
  void reset() override {}
  void update() override {}
  void onFocus() override {}
  void onFocusLost() override {}
  void destroy() override {}
};

}  // namespace pxe

#pragma once

#include <memory>

#include "platform/display/DisplayObject.h"
#include "pxe/input/IPxInputManager.h"

namespace pxe {

// Placeholder until the input devices land: knows its cursor container only.
class PxMouse : public IPxInputManager {
  KIT_CLASS(PxMouse)
  explicit PxMouse(std::shared_ptr<kit::Sprite> cursorContainer = nullptr)
      : _cursorContainer(std::move(cursorContainer)) {}
  void reset() override {}
  void update() override {}
  void onFocus() override {}
  void onFocusLost() override {}
  void destroy() override { _cursorContainer = nullptr; }

  std::shared_ptr<kit::Sprite> _cursorContainer;
};

}  // namespace pxe

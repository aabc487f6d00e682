#pragma once

#include <memory>

#include "pxe/PxBasic.h"

namespace pxe {

class PxTweenManager;

class PxTween {
 public:
  static std::shared_ptr<PxTweenManager> globalManager;
};

// Advances the active tweens; cleared on every state switch.
class PxTweenManager : public PxBasic {
  KIT_CLASS(PxTweenManager)
  PxTweenManager();
  ~PxTweenManager() override;
  void clear() {}
  void destroy() override;
};

}  // namespace pxe

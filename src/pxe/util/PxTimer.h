#pragma once

#include <memory>

#include "pxe/PxBasic.h"

namespace pxe {

class PxTimerManager;

class PxTimer {
 public:
  static std::shared_ptr<PxTimerManager> globalManager;
};

// Advances the active timers; cleared on every state switch.
class PxTimerManager : public PxBasic {
  KIT_CLASS(PxTimerManager)
  PxTimerManager();
  ~PxTimerManager() override;
  void clear() {}
  void destroy() override;
};

}  // namespace pxe

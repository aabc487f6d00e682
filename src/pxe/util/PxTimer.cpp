#include "pxe/util/PxTimer.h"

#include "pxe/PxG.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"

namespace pxe {

std::shared_ptr<PxTimerManager> PxTimer::globalManager;

KIT_BIND(PxTimerManager, PxBasic, "pxe.util.PxTimerManager") {}

PxTimerManager::PxTimerManager() {
  visible_ = false;
  if (PxG::signals) PxG::signals->preStateSwitch.add(this, &PxTimerManager::clear);
}

PxTimerManager::~PxTimerManager() = default;

void PxTimerManager::destroy() {
  if (PxG::signals) PxG::signals->preStateSwitch.remove(this, &PxTimerManager::clear);
  PxBasic::destroy();
}

}  // namespace pxe

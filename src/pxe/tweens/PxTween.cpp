#include "pxe/tweens/PxTween.h"

#include "pxe/PxG.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"

namespace pxe {

std::shared_ptr<PxTweenManager> PxTween::globalManager;

KIT_BIND(PxTweenManager, PxBasic, "pxe.tweens.PxTweenManager") {}

PxTweenManager::PxTweenManager() {
  visible_ = false;
  if (PxG::signals) PxG::signals->preStateSwitch.add(this, &PxTweenManager::clear);
}

PxTweenManager::~PxTweenManager() = default;

void PxTweenManager::destroy() {
  if (PxG::signals) PxG::signals->preStateSwitch.remove(this, &PxTweenManager::clear);
  PxBasic::destroy();
}

}  // namespace pxe

#include "pxe/addons/transition/TransitionEffect.h"

#include "pxe/util/PxTimer.h"

namespace pxe {

KIT_BIND(TransitionEffect, PxBaseSpriteGroup, "pxe.addons.transition.TransitionEffect") {
  b.field("finished", &TransitionEffect::finished);
}

TransitionEffect::TransitionEffect(std::shared_ptr<TransitionData> data) : _data(std::move(data)) {}

TransitionEffect::~TransitionEffect() = default;

void TransitionEffect::start(EffectStatus status) {
  _started = true;
  _endStatus = status == EffectStatus::IN ? EffectStatus::FULL : EffectStatus::EMPTY;
}

void TransitionEffect::delayThenFinish() {
  // The timer holds only a weak reference: an effect destroyed meanwhile
  // (its state switched away) must not be kept alive or called.
  std::weak_ptr<TransitionEffect> self = std::static_pointer_cast<TransitionEffect>(shared_from_this());
  std::make_shared<PxTimer>()->start(_finalDelayTime, [self](PxTimer& timer) {
    if (auto effect = self.lock()) effect->onFinish(timer);
  });
}

void TransitionEffect::onFinish(PxTimer&) {
  finished = true;
  // Cleared before the call: the callback may switch the state and with it
  // destroy this effect.
  auto callback = std::move(finishCallback);
  finishCallback = nullptr;
  if (callback) callback();
}

void TransitionEffect::destroy() {
  PxSpriteGroup::destroy();
  finishCallback = nullptr;
}

}  // namespace pxe

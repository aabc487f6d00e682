/*
 * Picks one effect from the data's type, adds it to the sub-state's group and forwards status,
 * start and finish callback to it. With null data or an unlisted type there is no effect, and
 * those calls do nothing.
 */
#include "pxe/addons/transition/Transition.h"

#include "pxe/addons/transition/TransitionEffect.h"
#include "pxe/addons/transition/TransitionFade.h"
#include "pxe/addons/transition/TransitionTiles.h"

namespace pxe {

KIT_BIND(Transition, PxSubState, "pxe.addons.transition.Transition") {}

Transition::Transition(std::shared_ptr<TransitionData> data) : PxSubState(0) {
  _effect = createEffect(data);
  if (!_effect) return;
  // Fixed on the screen whatever the cameras' scroll.
  _effect->scrollFactor->set(0, 0);
  add(_effect);
}

Transition::~Transition() = default;

std::shared_ptr<TransitionEffect> Transition::createEffect(const std::shared_ptr<TransitionData>& data) {
  if (!data) return nullptr;
  if (data->type == "fade") return std::make_shared<TransitionFade>(data);
  if (data->type == "tiles") return std::make_shared<TransitionTiles>(data);
  return nullptr;
}

std::function<void()> Transition::get_finishCallback() const {
  return _effect ? _effect->finishCallback : nullptr;
}

// Without an effect the value is dropped, so the caller is never called back.
void Transition::set_finishCallback(std::function<void()> value) {
  if (_effect) _effect->finishCallback = std::move(value);
}

void Transition::start(EffectStatus status) {
  if (_effect) _effect->start(status);
}

void Transition::setStatus(EffectStatus status) {
  if (_effect) _effect->setStatus(status);
}

void Transition::update(double elapsed) {
  PxSubState::update(elapsed);
  // Checked after the group update, since the effect may have ended there and its callback may
  // have led to destroy, which clears _effect.
  if (_effect) _effect->update(elapsed);
}

void Transition::destroy() {
  // With the callback gone, an effect cut short never calls back.
  if (_effect) _effect->finishCallback = nullptr;
  PxSubState::destroy();
  _effect = nullptr;
}

}  // namespace pxe

/*
 * Computes a number from the progress the base tween keeps and passes it on after each base
 * update, so the timing rules all stay in PxTween.
 */
#include "pxe/tweens/misc/NumTween.h"

namespace pxe {

NumTween::NumTween(TweenOptions options, std::shared_ptr<PxTweenManager> manager)
    : PxTween(std::move(options), std::move(manager)) {}

NumTween& NumTween::tween(double fromValue, double toValue, double newDuration, PxNumTweenFunction tweenFunction) {
  value = _start = fromValue;
  _tweenFunction = std::move(tweenFunction);
  _range = toValue - fromValue;
  duration = newDuration;
  start();
  return *this;
}

void NumTween::destroy() {
  PxTween::destroy();
  _tweenFunction = nullptr;
}

void NumTween::update(double elapsed) {
  PxTween::update(elapsed);
  // A falling range is simply negative: from 10 to 4, the end gives 10 + (-6) * 1 = 4.
  value = _start + _range * scale;
  _tweenFunction(value);
}

}  // namespace pxe

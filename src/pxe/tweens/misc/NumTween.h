#pragma once

#include <memory>

#include "pxe/tweens/PxTween.h"

namespace pxe {

// Runs one number from a start value to an end value and hands it to a
// callback on every update (sound fades and other effects that are not a
// field). It also calls back during the start delay, with the value the
// progress left there (the start value before the first run).
class NumTween : public PxTween {
 public:
  explicit NumTween(TweenOptions options = {}, std::shared_ptr<PxTweenManager> manager = nullptr);

  // The current value, readable from the callbacks through the tween.
  double value = 0;

  NumTween& tween(double fromValue, double toValue, double duration, PxNumTweenFunction tweenFunction = nullptr);
  void destroy() override;
  void update(double elapsed) override;

 private:
  PxNumTweenFunction _tweenFunction;
  double _start = 0;
  double _range = 0;
};

}  // namespace pxe

#pragma once

#include <utility>

#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"

namespace game {

// Tween options with an ease and, when given, a completion action; every
// other option keeps its default.
inline pxe::TweenOptions eased(pxe::PxEaseFunction ease, pxe::PxTweenCallback onComplete = nullptr) {
  pxe::TweenOptions options;
  options.ease = std::move(ease);
  options.onComplete = std::move(onComplete);
  return options;
}

}  // namespace game

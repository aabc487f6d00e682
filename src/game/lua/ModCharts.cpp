/*
 * Builds vertical ping-pong motions through one shared helper, to which each public function
 * passes only its own offset.
 */
#include "game/lua/ModCharts.h"

#include "pxe/PxObject.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/tweens/motion/LinearMotion.h"

namespace game {
namespace {

std::shared_ptr<pxe::LinearMotion> bounce(const std::shared_ptr<pxe::PxObject>& object, double dy, double duration) {
  // A null object gives a null motion, so a caller must be ready for an empty result.
  if (!object) return nullptr;
  pxe::TweenOptions options;
  options.type = pxe::PxTween::PINGPONG;
  options.ease = pxe::PxEase::quadInOut;
  // Both ends are fixed from the object's position at this call: at y 100 with `dy` 60 they are
  // 160 and 100. Calling again while the object is displaced would take the displaced place as its
  // resting end.
  return pxe::PxTween::linearMotion(object, object->x(), object->y() + dy, object->x(), object->y(), duration, true,
                                    options);
}

}  // namespace

std::shared_ptr<pxe::LinearMotion> ModCharts::bounceLoop11(const std::shared_ptr<pxe::PxObject>& object,
                                                           double duration) {
  return bounce(object, 60, duration);
}

std::shared_ptr<pxe::LinearMotion> ModCharts::bounceLoop4(const std::shared_ptr<pxe::PxObject>& object,
                                                          double duration) {
  return bounce(object, 20, duration);
}

std::shared_ptr<pxe::LinearMotion> ModCharts::bounceLoop2(const std::shared_ptr<pxe::PxObject>& object,
                                                          double duration) {
  // Y grows downward, so the negative offset puts the far end above: from y 500 it is 100.
  return bounce(object, -400, duration);
}

}  // namespace game

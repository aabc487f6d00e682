/*
 * Ties an animation's frame index to its controller, passing changes on for display until destroy
 * cuts the link.
 */
#include "pxe/animation/PxBaseAnimation.h"

#include "pxe/animation/PxAnimationController.h"

namespace pxe {

KIT_BIND(PxBaseAnimation, kit::Object, "pxe.animation.PxBaseAnimation") {
  b.field("name", &PxBaseAnimation::name);
  b.property("curIndex", &PxBaseAnimation::curIndex, &PxBaseAnimation::set_curIndex);
  b.method("destroy", &PxBaseAnimation::destroy);
}

PxBaseAnimation::PxBaseAnimation(PxAnimationController* parent, std::string name)
    : parent(parent), name(std::move(name)) {}

int PxBaseAnimation::set_curIndex(int value) {
  curIndex_ = value;
  // The index is already stored, so an animation that isn't current remembers it without
  // disturbing the frame on show.
  if (parent && parent->curAnim().get() == this) parent->set_frameIndex(value);
  return value;
}

void PxBaseAnimation::destroy() {
  parent = nullptr;
  name.clear();
}

}  // namespace pxe

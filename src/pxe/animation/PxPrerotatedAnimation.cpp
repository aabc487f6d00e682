#include "pxe/animation/PxPrerotatedAnimation.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "pxe/animation/PxAnimationController.h"

namespace pxe {

KIT_BIND(PxPrerotatedAnimation, PxBaseAnimation, "pxe.animation.PxPrerotatedAnimation") {
  b.field("rotations", &PxPrerotatedAnimation::rotations);
  b.field("baked", &PxPrerotatedAnimation::baked);
  b.property("angle", &PxPrerotatedAnimation::angle, &PxPrerotatedAnimation::set_angle);
}

namespace {
// Rounded half up, or 0 when the quotient is no usable count (a zero,
// negative or NaN step, or one so small the count overflows).
int rotationsFor(double baked) {
  double count = std::floor(360.0 / baked + 0.5);
  if (!(count >= 1 && count <= std::numeric_limits<int>::max())) return 0;
  return static_cast<int>(count);
}
}  // namespace

PxPrerotatedAnimation::PxPrerotatedAnimation(PxAnimationController* parent, double baked)
    : PxBaseAnimation(parent, PREROTATED), rotations(rotationsFor(baked)), baked(baked) {}

double PxPrerotatedAnimation::set_angle(double value) {
  if (std::isnan(value)) throw std::invalid_argument("angle must not be NaN");
  if (std::isinf(value)) throw std::invalid_argument("angle must be finite");
  if (rotations < 1) throw std::logic_error("prerotated animation has no rotation frames");
  // Whole degrees 0..359, negative angles wrapped forwards.
  int degrees = static_cast<int>(std::floor(std::fmod(value, 360.0)));
  if (degrees < 0) degrees += 360;
  int index = static_cast<int>(static_cast<long long>(std::floor(degrees / baked + 0.5)) % rotations);
  if (index != curIndex_) set_curIndex(index);
  angle_ = value;
  return value;
}

int PxPrerotatedAnimation::set_curIndex(int value) {
  curIndex_ = value;
  if (parent) parent->set_frameIndex(value);
  return value;
}

}  // namespace pxe

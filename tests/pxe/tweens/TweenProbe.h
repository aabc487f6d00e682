#pragma once

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "pxe/math/PxPoint.h"
#include "pxe/tweens/PxTween.h"

namespace pxe::test {

// An object with members of every kind a property tween meets: a property
// whose setter counts its calls, a plain field, a text, a member object, and
// a number that reads as NaN.
class TweenProbe : public kit::Object {
  KIT_CLASS(TweenProbe)
  double alpha() const {
    ++reads;
    return alpha_;
  }
  double set_alpha(double value) {
    ++writes;
    return alpha_ = value;
  }

  double alpha_ = 1;
  mutable int reads = 0;
  int writes = 0;
  double angle = 0;
  std::string label = "probe";
  double broken = std::numeric_limits<double>::quiet_NaN();
  std::shared_ptr<PxPoint> scale = PxPoint::get(1, 1);
};

// A manager of the test's own, also installed as the global one.
struct ManagerScope {
  std::shared_ptr<PxTweenManager> manager = std::make_shared<PxTweenManager>();
  ManagerScope() { PxTween::globalManager = manager; }
  ~ManagerScope() {
    manager->clear();
    PxTween::globalManager = nullptr;
  }
  void step(double elapsed, int times = 1) {
    for (int i = 0; i < times; ++i) manager->update(elapsed);
  }
  bool lists(const PxTween* tween) const {
    for (const auto& t : manager->tweens())
      if (t.get() == tween) return true;
    return false;
  }
};

}  // namespace pxe::test

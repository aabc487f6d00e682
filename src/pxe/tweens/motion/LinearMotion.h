#pragma once

#include <memory>

#include "pxe/tweens/motion/Motion.h"

namespace pxe {

// Moves an object on a straight line, in a given time or at a given speed.
// During a run the object trails the motion by one update; the update that
// ends a run puts it exactly on the run's last point.
class LinearMotion : public Motion {
 public:
  explicit LinearMotion(TweenOptions options = {}, std::shared_ptr<PxTweenManager> manager = nullptr);

  // Sets the line and starts; `durationOrSpeed` is seconds, or pixels per
  // second when `useDuration` is false.
  LinearMotion& setMotion(double fromX, double fromY, double toX, double toY, double durationOrSpeed,
                          bool useDuration = true);
  // Length of the line, computed once.
  double distance();
  double get_distance() { return distance(); }

  void update(double elapsed) override;

 private:
  double _fromX = 0;
  double _fromY = 0;
  double _moveX = 0;
  double _moveY = 0;
  double _distance = -1;
};

}  // namespace pxe

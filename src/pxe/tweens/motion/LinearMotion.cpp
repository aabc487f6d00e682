#include "pxe/tweens/motion/LinearMotion.h"

#include <cmath>

namespace pxe {

LinearMotion::LinearMotion(TweenOptions options, std::shared_ptr<PxTweenManager> manager)
    : Motion(std::move(options), std::move(manager)) {}

LinearMotion& LinearMotion::setMotion(double fromX, double fromY, double toX, double toY, double durationOrSpeed,
                                      bool useDuration) {
  x = _fromX = fromX;
  y = _fromY = fromY;
  _moveX = toX - fromX;
  _moveY = toY - fromY;
  _distance = -1;
  // No speed is no run, as for equal points: the motion never starts rather
  // than dividing by zero into a run without end.
  duration = useDuration ? durationOrSpeed : durationOrSpeed == 0 ? 0 : distance() / durationOrSpeed;
  start();
  return *this;
}

double LinearMotion::distance() {
  if (_distance >= 0) return _distance;
  _distance = std::sqrt(_moveX * _moveX + _moveY * _moveY);
  return _distance;
}

void LinearMotion::update(double elapsed) {
  Motion::update(elapsed);
  x = _fromX + _moveX * scale;
  y = _fromY + _moveY * scale;
  if (x == _fromX + _moveX && y == _fromY + _moveY && active() && _secondsSinceStart >= duration) {
    finished = true;
    postUpdate();
  } else if (finished) {
    postUpdate();
  }
}

}  // namespace pxe

/*
 * Writes a coordinate first and calls the callback afterwards with the point itself, so a listener
 * reads the new value.
 */
#include "pxe/math/PxCallbackPoint.h"

namespace pxe {

KIT_BIND(PxCallbackPoint, PxPoint, "pxe.math.PxCallbackPoint") {}

PxCallbackPoint::PxCallbackPoint(Callback setXCallback, Callback setYCallback, Callback setXYCallback)
    : setXCallback_(std::move(setXCallback)),
      setYCallback_(std::move(setYCallback)),
      setXYCallback_(std::move(setXYCallback)) {
  // The x callback fills only the gaps, so callbacks given explicitly stay. When it stands alone,
  // one set(3, 4) calls it three times: after x, after y and after the pair.
  if (setXCallback_) {
    if (!setYCallback_) setYCallback_ = setXCallback_;
    if (!setXYCallback_) setXYCallback_ = setXCallback_;
  }
}

double PxCallbackPoint::set_x(double value) {
  x_ = value;
  if (setXCallback_) setXCallback_(*this);
  return value;
}

double PxCallbackPoint::set_y(double value) {
  y_ = value;
  if (setYCallback_) setYCallback_(*this);
  return value;
}

PxPoint& PxCallbackPoint::set(double x, double y) {
  PxPoint::set(x, y);
  if (setXYCallback_) setXYCallback_(*this);
  return *this;
}

void PxCallbackPoint::destroy() {
  setXCallback_ = nullptr;
  setYCallback_ = nullptr;
  setXYCallback_ = nullptr;
}

}  // namespace pxe

#pragma once

#include <functional>

#include "pxe/math/PxPoint.h"

namespace pxe {

// A point that reports every change: the x callback after each write of x,
// the y callback after each write of y and the set callback after each
// set(x, y) (which writes x, then y, so those two fire as well). Given only
// the x callback, it hears all three. Callbacks fire on every write, also
// when the value does not change. A callback point is never pooled.
class PxCallbackPoint : public PxPoint {
  KIT_CLASS(PxCallbackPoint)
  using Callback = std::function<void(PxPoint&)>;

  explicit PxCallbackPoint(Callback setXCallback = nullptr, Callback setYCallback = nullptr,
                           Callback setXYCallback = nullptr);

  double set_x(double value) override;
  double set_y(double value) override;
  PxPoint& set(double x = 0, double y = 0) override;
  void put() override {}
  // Drops the callbacks.
  void destroy() override;

 private:
  Callback setXCallback_;
  Callback setYCallback_;
  Callback setXYCallback_;
};

}  // namespace pxe

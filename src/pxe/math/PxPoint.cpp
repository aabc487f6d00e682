/*
 * Supplies pooled points and the vector arithmetic on them. Both get and weak draw from one shared
 * pool, and an operation reads what it needs from its argument before putWeakArg may send that
 * argument back. Results are written through the setters or through the assign shortcuts, so
 * subclasses still hear them.
 */
#include "pxe/math/PxPoint.h"

#include <cmath>
#include <numbers>

namespace pxe {

KIT_BIND(PxPoint, kit::Object, "pxe.math.PxPoint") {
  b.property("x", &PxPoint::x, &PxPoint::set_x);
  b.property("y", &PxPoint::y, &PxPoint::set_y);
  b.method("set", [](PxPoint& p, const std::vector<kit::Value>& args) {
    // Missing script arguments count as 0, like the defaults of the C++ method.
    p.set(args.size() > 0 ? args[0].asFloat() : 0, args.size() > 1 ? args[1].asFloat() : 0);
    return kit::Value(std::static_pointer_cast<kit::Object>(p.share()));
  });
  b.method("put", [](PxPoint& o, const std::vector<kit::Value>&) {
    o.put();
    return kit::Value();
  });
}

PxPool<PxPoint>& PxPoint::pool() {
  // Never destroyed: objects may still put points back while the program
  // shuts down. What the pool holds at exit stays reachable.
  static PxPool<PxPoint>* shared = new PxPool<PxPoint>();
  return *shared;
}

std::shared_ptr<PxPoint> PxPoint::get(double x, double y) {
  std::shared_ptr<PxPoint> point = take(false);
  point->assign(x, y);
  return point;
}

std::shared_ptr<PxPoint> PxPoint::weak(double x, double y) {
  std::shared_ptr<PxPoint> point = take(true);
  point->assign(x, y);
  return point;
}

std::shared_ptr<PxPoint> PxPoint::resident(const std::shared_ptr<void>& block, PxPoint& point, double x, double y,
                                           bool owning) {
  point.assign(x, y);
  return PxPooled<PxPoint>::resident(block, point, owning);
}

double PxPoint::set_x(double value) { return x_ = value; }
double PxPoint::set_y(double value) { return y_ = value; }

PxPoint& PxPoint::set(double x, double y) {
  set_x(x);
  set_y(y);
  return *this;
}

PxPoint& PxPoint::addPoint(const std::shared_ptr<PxPoint>& point) {
  if (!point) return *this;
  assignX(x_ + point->x());
  assignY(y_ + point->y());
  putWeakArg(point);
  return *this;
}

PxPoint& PxPoint::subtractPoint(const std::shared_ptr<PxPoint>& point) {
  if (!point) return *this;
  assignX(x_ - point->x());
  assignY(y_ - point->y());
  putWeakArg(point);
  return *this;
}

PxPoint& PxPoint::copyFrom(const std::shared_ptr<PxPoint>& point) {
  if (!point) return assign(0, 0);
  assign(point->x(), point->y());
  putWeakArg(point);
  return *this;
}

std::shared_ptr<PxPoint> PxPoint::copyTo(std::shared_ptr<PxPoint> point) const {
  if (!point) point = get();
  point->set_x(x_);
  point->set_y(y_);
  return point;
}

double PxPoint::distanceTo(const std::shared_ptr<PxPoint>& point) const {
  double dx = x_ - (point ? point->x() : 0);
  double dy = y_ - (point ? point->y() : 0);
  // Both differences are already taken, so a temporary can go back before the root is computed.
  putWeakArg(point);
  return std::sqrt(dx * dx + dy * dy);
}

double PxPoint::angleBetween(const std::shared_ptr<PxPoint>& point) const {
  double dx = (point ? point->x() : 0) - x_;
  double dy = (point ? point->y() : 0) - y_;
  putWeakArg(point);
  // Equal points have no direction, and r below would be 0 / 0.
  if (dx == 0 && dy == 0) return 0;
  const double c1 = std::numbers::pi * 0.25;
  const double c2 = 3 * c1;
  const double ady = std::fabs(dy);
  double angle;
  // The ratio r stands in for an arctangent: it falls from 1 along the x axis to -1 along the y
  // axis, which moves the angle from 0 to a quarter turn.
  if (dx >= 0) {
    double r = (dx - ady) / (ady + dx);
    angle = c1 - c1 * r;
  } else {
    double r = (ady + dx) / (ady - dx);
    angle = c2 - c1 * r;
  }
  if (dy < 0) angle = -angle;
  double degrees = (180 / std::numbers::pi) * angle;
  // Moves zero from right to up and keeps the result in range: right is 0 and becomes 90, down is
  // 90 and becomes 180, left is 180 and becomes -90.
  return degrees > 90 ? degrees - 270 : degrees + 90;
}

double PxPoint::fastSin(double radians) {
  // From here n counts half turns, so 1 stands for 180 degrees.
  double n = radians * 0.3183098862;
  // Fold into [-1, 1] by an even number of half turns.
  // (ceil(n) with its lowest bit cleared, without an integer cast that huge
  // angles would overflow.)
  if (n > 1) {
    double k = std::ceil(n);
    // Only an even count may be removed, since an odd one would flip the sign: 2.5 loses 2 and
    // gives 0.5, while 3.5 loses 4 and gives -0.5.
    n -= k - std::fmod(k, 2.0);
  } else if (n < -1) {
    double k = std::ceil(-n);
    n += k - std::fmod(k, 2.0);
  }
  // A polynomial replaces the sine on each half: n = 0.5 gives 0.5 * (3.1 - 1.1) = 1. The line for
  // negative n mirrors it, so -0.5 gives -1.
  if (n > 0) return n * (3.1 + n * (0.5 + n * (-7.2 + n * 3.6)));
  return n * (3.1 - n * (0.5 + n * (7.2 + n * 3.6)));
}

PxPoint& PxPoint::rotate(const std::shared_ptr<PxPoint>& pivot, double degrees) {
  double radians = (std::numbers::pi / 180) * degrees;
  double sin = fastSin(radians);
  // The cosine is the sine a quarter turn ahead.
  double cos = fastSin(radians + 1.570796327);
  double px = pivot ? pivot->x() : 0;
  // Both differences are saved before set_x overwrites x_, because the new y needs the old dx.
  // Turning (1, 0) by 90 degrees about the origin gives about (0, 1), clockwise on a screen where
  // y grows down.
  double dx = x_ - px;
  double dy = y_ - (pivot ? pivot->y() : 0);
  set_x(cos * dx - sin * dy + px);
  // The pivot's y is read again: the pivot may be this very point.
  set_y(cos * dy + sin * dx + (pivot ? pivot->y() : 0));
  putWeakArg(pivot);
  return *this;
}

}  // namespace pxe

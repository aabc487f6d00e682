#pragma once

#include <memory>
#include <typeinfo>

#include "platform/core/Object.h"
#include "pxe/util/PxPool.h"
#include "pxe/util/PxPooled.h"

namespace pxe {

// A mutable 2D point or vector, recycled through a shared pool.
//
// Take points with `get` and give them back with `put`. An object's own
// points may instead live in a block of the object's (see `resident`), next
// to the object in memory: handles to such a point keep the block alive, and
// putting it back leaves it in the block. A point made by
// `weak` is a temporary: the first operation that reads it as an argument
// puts it back, so `a->addPoint(PxPoint::weak(1, 2))` leaks nothing. Every
// write of x and y goes through the virtual setters (also writes by name), so
// subclasses see each change. Do not use a point after putting it back.
class PxPoint : public kit::Object, public PxPooled<PxPoint> {
  KIT_CLASS(PxPoint)
  explicit PxPoint(double x = 0, double y = 0) : x_(x), y_(y) {}
  ~PxPoint() override = default;

  // The shared pool of points.
  static PxPool<PxPoint>& pool();
  // A point from the pool (or a new one) set to (x, y).
  static std::shared_ptr<PxPoint> get(double x = 0, double y = 0);
  // As get, flagged as a temporary.
  static std::shared_ptr<PxPoint> weak(double x = 0, double y = 0);
  // A resident point (see PxPooled) set to (x, y).
  static std::shared_ptr<PxPoint> resident(const std::shared_ptr<void>& block, PxPoint& point, double x = 0,
                                           double y = 0, bool owning = true);

  double x() const { return x_; }
  double y() const { return y_; }
  virtual double set_x(double value);
  virtual double set_y(double value);
  virtual PxPoint& set(double x = 0, double y = 0);

  // The same as set, set_x and set_y, for the per-frame paths: a plain
  // PxPoint (no subclass hears its writes) is written without the virtual
  // calls; any other point goes through its setters as usual.
  PxPoint& assign(double x, double y) {
    if (!plain()) return set(x, y);
    x_ = x;
    y_ = y;
    return *this;
  }
  void assignX(double value) {
    if (plain())
      x_ = value;
    else
      set_x(value);
  }
  void assignY(double value) {
    if (plain())
      y_ = value;
    else
      set_y(value);
  }

  void destroy() override {}

  // The operations below put a weak argument back after reading it. A null
  // argument reads as (0, 0).
  PxPoint& addPoint(const std::shared_ptr<PxPoint>& point);
  PxPoint& subtractPoint(const std::shared_ptr<PxPoint>& point);
  PxPoint& copyFrom(const std::shared_ptr<PxPoint>& point);
  // Writes this point into `point` (a new pooled point when null) and
  // returns it; this point is not put back.
  std::shared_ptr<PxPoint> copyTo(std::shared_ptr<PxPoint> point = nullptr) const;
  double distanceTo(const std::shared_ptr<PxPoint>& point) const;
  // Degrees towards the point: 0 points up (negative y), 90 to the right;
  // an octant approximation, in (-180, 180].
  double angleBetween(const std::shared_ptr<PxPoint>& point) const;
  // Rotates about the pivot with a fast sine approximation (absolute error
  // below 0.0011).
  PxPoint& rotate(const std::shared_ptr<PxPoint>& pivot, double degrees);

  // Fast sine used by rotate, exposed for its table test.
  static double fastSin(double radians);

 protected:
  double x_ = 0;
  double y_ = 0;

 private:
  bool plain() const { return typeid(*this) == typeid(PxPoint); }
  static void putWeakArg(const std::shared_ptr<PxPoint>& point) {
    if (point) point->putWeak();
  }
};

}  // namespace pxe

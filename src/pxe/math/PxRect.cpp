/*
 * Fills, copies and intersects pooled rectangles, and exposes them to the binding layer. get and
 * weak differ only in the flag given to take, and both then overwrite all four fields, so nothing
 * of an earlier use remains. copyFrom and intersection consume a weak argument, so a caller must
 * not read it afterwards.
 */
#include "pxe/math/PxRect.h"

#include <algorithm>

namespace pxe {

KIT_BIND(PxRect, kit::Object, "pxe.math.PxRect") {
  b.field("x", &PxRect::x);
  b.field("y", &PxRect::y);
  b.field("width", &PxRect::width);
  b.field("height", &PxRect::height);
  // Computed from position and size, hence without a setter.
  b.readOnly("right", &PxRect::right);
  b.readOnly("bottom", &PxRect::bottom);
  b.method("put", [](PxRect& o, const std::vector<kit::Value>&) {
    o.put();
    return kit::Value();
  });
}

PxPool<PxRect>& PxRect::pool() {
  // Never destroyed, as the point pool.
  static PxPool<PxRect>* shared = new PxPool<PxRect>();
  return *shared;
}

std::shared_ptr<PxRect> PxRect::get(double x, double y, double width, double height) {
  std::shared_ptr<PxRect> rect = take(false);
  rect->set(x, y, width, height);
  return rect;
}

std::shared_ptr<PxRect> PxRect::weak(double x, double y, double width, double height) {
  std::shared_ptr<PxRect> rect = take(true);
  rect->set(x, y, width, height);
  return rect;
}

PxRect& PxRect::set(double x, double y, double width, double height) {
  this->x = x;
  this->y = y;
  this->width = width;
  this->height = height;
  return *this;
}

PxRect& PxRect::copyFrom(const std::shared_ptr<PxRect>& rect) {
  if (!rect) return set();
  set(rect->x, rect->y, rect->width, rect->height);
  // Put back only after its fields are read, since the pool may hand it out again.
  rect->putWeak();
  return *this;
}

std::shared_ptr<PxRect> PxRect::intersection(const std::shared_ptr<PxRect>& rect,
                                             std::shared_ptr<PxRect> result) const {
  if (!result) result = get();
  if (!rect) return result;
  double x0 = std::max(rect->x, x);
  double x1 = std::min(rect->right(), right());
  double y0 = std::max(rect->y, y);
  double y1 = std::min(rect->bottom(), bottom());
  rect->putWeak();
  // (0, 0, 10, 10) and (5, 5, 10, 10) give edges 5 to 10 on both axes, so (5, 5, 5, 5).
  if (x0 >= x1 || y0 >= y1) return result;
  result->set(x0, y0, x1 - x0, y1 - y0);
  return result;
}

}  // namespace pxe

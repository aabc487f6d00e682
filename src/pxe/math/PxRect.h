#pragma once

#include <memory>

#include "platform/core/Object.h"
#include "pxe/util/PxPool.h"
#include "pxe/util/PxPooled.h"

namespace pxe {

// A mutable axis-aligned rectangle, recycled through a shared pool like
// PxPoint: `get` and `put`, and `weak` temporaries that the operation reading
// them puts back. The fields are plain; the right edge is x + width and the
// bottom edge y + height.
class PxRect : public kit::Object, public PxPooled<PxRect> {
  KIT_CLASS(PxRect)
  explicit PxRect(double x = 0, double y = 0, double width = 0, double height = 0)
      : x(x), y(y), width(width), height(height) {}
  ~PxRect() override = default;

  static PxPool<PxRect>& pool();
  static std::shared_ptr<PxRect> get(double x = 0, double y = 0, double width = 0, double height = 0);
  static std::shared_ptr<PxRect> weak(double x = 0, double y = 0, double width = 0, double height = 0);

  double x;
  double y;
  double width;
  double height;

  double right() const { return x + width; }
  double bottom() const { return y + height; }

  PxRect& set(double x = 0, double y = 0, double width = 0, double height = 0);
  // Copies the four fields (zeros from a null rectangle); puts a weak
  // argument back.
  PxRect& copyFrom(const std::shared_ptr<PxRect>& rect);
  // The overlap of this rectangle and `rect`, written into `result` (a new
  // zero rectangle from the pool when null). Rectangles that only touch do
  // not overlap: `result` is then returned unchanged. Puts a weak `rect` back.
  std::shared_ptr<PxRect> intersection(const std::shared_ptr<PxRect>& rect,
                                       std::shared_ptr<PxRect> result = nullptr) const;

  // Nothing to release here; subclasses that own things override it.
  void destroy() override {}
};

}  // namespace pxe

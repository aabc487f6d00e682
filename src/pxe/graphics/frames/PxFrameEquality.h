#pragma once

#include <cmath>
#include <memory>

#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"

// Equality of the sizes and positions that frame collections are looked up
// by: values within 0.0000001 of each other are the same, so that a cut
// asked for again with recomputed numbers finds the collection made before.
namespace pxe::frameEquality {

inline bool same(double a, double b) { return std::abs(a - b) <= 0.0000001; }

// A null point counts as (0, 0), the default border and spacing.
inline bool samePoint(const std::shared_ptr<PxPoint>& a, const std::shared_ptr<PxPoint>& b) {
  return same(a ? a->x() : 0, b ? b->x() : 0) && same(a ? a->y() : 0, b ? b->y() : 0);
}

inline bool sameRect(const PxRect& a, const PxRect& b) {
  return same(a.x, b.x) && same(a.y, b.y) && same(a.width, b.width) && same(a.height, b.height);
}

}  // namespace pxe::frameEquality

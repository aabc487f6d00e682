#pragma once

#include "platform/geom/Geom.h"

namespace pxe {

// Fills and tests the platform's colour transforms. The tests are exact
// floating-point comparisons: 0.9999999 is not 1, and NaN differs from all.
class PxColorTransformUtil {
 public:
  PxColorTransformUtil() = delete;

  // Stores the four multipliers; offsets stay; no clamping.
  static kit::ColorTransform& setMultipliers(kit::ColorTransform& transform, double red, double green, double blue,
                                             double alpha);
  // Any of red, green or blue multipliers not 1 (alpha is not looked at).
  static bool hasRGBMultipliers(const kit::ColorTransform& transform);
  // Any of the four offsets not 0.
  static bool hasRGBAOffsets(const kit::ColorTransform& transform);
  // Any of red, green or blue offsets not 0.
  static bool hasRGBOffsets(const kit::ColorTransform& transform);
};

}  // namespace pxe

#pragma once

#include <cstdint>

namespace pxe {

// The engine's numeric helpers. All pure.
class PxMath {
 public:
  PxMath() = delete;

  // value + amount, at most max and at least min (a sum above max gives max
  // even when min > max).
  static int32_t maxAdd(int32_t value, int32_t amount, int32_t max, int32_t min = 0);
  // Maps value linearly from [start1, stop1] onto [start2, stop2],
  // extrapolating outside. An empty source range maps everything to start2.
  static double remapToRange(double value, double start1, double stop1, double start2, double stop2);
  // Rounds to `precision` decimals; halves go towards positive infinity.
  static double roundDecimal(double value, int32_t precision);
  // value clamped to [min, max]; min wins when the bounds are crossed.
  static double bound(double value, double min, double max);
  // a + (b - a) * ratio.
  static double lerp(double a, double b, double ratio);
};

}  // namespace pxe

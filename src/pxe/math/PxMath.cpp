#include "pxe/math/PxMath.h"

#include <cmath>

namespace pxe {

int32_t PxMath::maxAdd(int32_t value, int32_t amount, int32_t max, int32_t min) {
  // 32-bit wrap-around as the engine's integers have it, without signed overflow.
  int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(amount));
  if (sum > max) return max;
  if (sum <= min) return min;
  return sum;
}

double PxMath::remapToRange(double value, double start1, double stop1, double start2, double stop2) {
  if (stop1 == start1) return start2;
  return start2 + (stop2 - start2) / (stop1 - start1) * (value - start1);
}

double PxMath::roundDecimal(double value, int32_t precision) {
  // Repeated multiplication keeps 10^n exact as far as doubles allow.
  double mult = 1;
  for (int32_t i = 0; i < precision && !std::isinf(mult); ++i) mult *= 10;
  if (std::isinf(mult)) return value;  // more decimals than a double holds
  return std::floor(value * mult + 0.5) / mult;
}

double PxMath::bound(double value, double min, double max) {
  double lowerBound = value < min ? min : value;
  return lowerBound > max ? max : lowerBound;
}

double PxMath::lerp(double a, double b, double ratio) { return a + ratio * (b - a); }

}  // namespace pxe

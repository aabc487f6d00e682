/*
 * Weighs one hit by its timing error, testing the limits from the smallest outward, so each case
 * needs only its upper edge.
 */
#include "game/chart/EtternaFunctions.h"

#include <cmath>

namespace game {

double EtternaFunctions::wife3(double maxms, double ts, double rate) {
  const double fullWeight = 5 * ts;
  const double zero = 65 * std::pow(ts, 0.75);
  const double spread = 22.7 * std::pow(ts, 0.75);
  const double missLimit = ts / rate * 166;
  // A late hit is as far off as an early one.
  const double error = std::fabs(maxms);
  if (error <= fullWeight) return 1;
  if (error <= zero) return erf((zero - error) / spread);
  // With ts and rate 1 the line runs from 0 at 65 ms to -5.5 at 166 ms; 115.5 ms gives -2.75.
  if (error <= missLimit) return (error - zero) * missWeight / (missLimit - zero);
  return missWeight;
}

double EtternaFunctions::erf(double x) {
  const double sign = x < 0 ? -1 : 1;
  const double a = std::fabs(x);
  const double t = 1 / (1 + p * a);
  const double y = 1 - (((((a5 * t + a4) * t + a3) * t + a2) * t + a1) * t) * std::exp(-a * a);
  return sign * y;
}

}  // namespace game

#include "game/shell/HelperFunctions.h"

#include <cmath>

namespace game {

double HelperFunctions::truncateFloat(double number, int precision) {
  if (!std::isfinite(number)) return number;
  const double factor = std::pow(10.0, precision);
  // Kept in doubles: a 32-bit integer in between would overflow for large
  // values, and every value that fits gives the same result.
  return std::floor(number * factor + 0.5) / factor;
}

}  // namespace game

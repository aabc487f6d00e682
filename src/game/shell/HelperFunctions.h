#pragma once

namespace game {

class HelperFunctions {
 public:
  HelperFunctions() = delete;

  // Rounds to `precision` decimals, halves up (towards positive infinity):
  // floor(number x 10^precision + 0.5) / 10^precision, all in doubles, so
  // the double value of the product decides (1.005 gives 1.0). NaN and the
  // infinities come back unchanged.
  static double truncateFloat(double number, int precision);
};

}  // namespace game

#pragma once

namespace game {

// The weight of one hit by its timing error, for the accuracy mode that
// averages weights: 1 inside a tight window, a smooth fall-off shaped by the
// error function, a straight line down to the miss weight, the miss weight
// beyond. Statics only.
class EtternaFunctions {
 public:
  EtternaFunctions() = delete;

  // Abramowitz and Stegun 7.1.26.
  static constexpr double a1 = 0.254829592;
  static constexpr double a2 = -0.284496736;
  static constexpr double a3 = 1.421413741;
  static constexpr double a4 = -1.453152027;
  static constexpr double a5 = 1.061405429;
  static constexpr double p = 0.3275911;

  static constexpr double missWeight = -5.5;

  // `maxms`: note time minus song position (early positive, late negative);
  // early and late hits weigh alike. `ts`: the beat clock's timeScale;
  // `rate`: the playback rate, which narrows the miss limit.
  static double wife3(double maxms, double ts, double rate = 1.0);
  static double erf(double x);
};

}  // namespace game

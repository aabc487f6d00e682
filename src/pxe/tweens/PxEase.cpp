/*
 * Maps t to eased progress through formulas that share no state except the elastic period, and
 * finds the same functions by name for callers that hold only text. The curves made of two
 * formulas switch at 0.5, where both give 0.5.
 */
#include "pxe/tweens/PxEase.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace pxe {

double PxEase::ELASTIC_PERIOD = 0.4;

double PxEase::linear(double t) { return t; }

double PxEase::quadIn(double t) { return t * t; }

double PxEase::quadOut(double t) { return -t * (t - 2); }

double PxEase::quadInOut(double t) { return t <= 0.5 ? t * t * 2 : 1 - (t - 1) * (t - 1) * 2; }

double PxEase::cubeInOut(double t) {
  if (t <= 0.5) return t * t * t * 4;
  double u = t - 1;
  return 1 + u * u * u * 4;
}

double PxEase::quartInOut(double t) {
  if (t <= 0.5) return t * t * t * t * 8;
  double u = t * 2 - 2;
  return (1 - u * u * u * u) / 2 + 0.5;
}

// The curve starts slightly above zero: at t = 0 it gives 2^-10, about 0.001.
double PxEase::expoIn(double t) { return std::pow(2, 10 * (t - 1)); }

double PxEase::expoInOut(double t) {
  if (t < 0.5) return std::pow(2, 10 * (t * 2 - 1)) / 2;
  return (-std::pow(2, -10 * (t * 2 - 1)) + 2) / 2;
}

double PxEase::circOut(double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }

double PxEase::elasticInOut(double t) {
  const double period = ELASTIC_PERIOD;
  // The shift by a quarter period makes the sine -1 at t = 0.5, so both halves meet at 0.5 for a
  // nonzero period.
  const double phase = ((t - 0.5) - period / 4) * (2 * std::numbers::pi) / period;
  if (t < 0.5) return -0.5 * std::pow(2, 10 * (t - 0.5)) * std::sin(phase);
  return 0.5 * std::pow(2, -10 * (t - 0.5)) * std::sin(phase) + 1;
}

PxEaseFunction PxEase::byName(std::string_view name) {
  static const std::pair<std::string_view, PxEaseFunction> table[] = {
      {"linear", linear},       {"quadIn", quadIn},         {"quadOut", quadOut},
      {"quadInOut", quadInOut}, {"cubeInOut", cubeInOut},   {"quartInOut", quartInOut},
      {"expoIn", expoIn},       {"expoInOut", expoInOut},   {"circOut", circOut},
      {"elasticInOut", elasticInOut},
  };
  for (const auto& [n, f] : table)
    if (n == name) return f;
  // Names match exactly, case included.
  return nullptr;
}

}  // namespace pxe

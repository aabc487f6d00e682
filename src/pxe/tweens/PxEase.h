#pragma once

#include <string_view>

namespace pxe {

// An easing function: maps a tween's linear progress t (0 at the start of a
// run, 1 at its end) to eased progress.
using PxEaseFunction = double (*)(double t);

// The easing curves tweens take in their options (`ease = PxEase::quadOut`).
// None clamps: t outside 0..1 goes through the same formula.
class PxEase {
 public:
  PxEase() = delete;

  // Period of elasticInOut, read on every call.
  static double ELASTIC_PERIOD;

  static double linear(double t);
  static double quadIn(double t);
  static double quadOut(double t);
  static double quadInOut(double t);
  static double cubeInOut(double t);
  static double quartInOut(double t);
  static double expoIn(double t);
  static double expoInOut(double t);
  static double circOut(double t);
  static double elasticInOut(double t);

  // The function of that name ("quadOut"), or null; for eases chosen by data.
  static PxEaseFunction byName(std::string_view name);
};

}  // namespace pxe

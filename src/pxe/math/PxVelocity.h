#pragma once

namespace pxe {

// The one-axis motion rule of every moving object.
class PxVelocity {
 public:
  PxVelocity() = delete;

  // The velocity after `elapsed` seconds: acceleration wins over drag; drag
  // slows towards 0 but never reverses the direction; a non-zero max limits
  // the result to [-max, max] (0 means unlimited).
  static double computeVelocity(double velocity, double acceleration, double drag, double max, double elapsed);
};

}  // namespace pxe

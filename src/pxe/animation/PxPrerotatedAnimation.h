#pragma once

#include "pxe/animation/PxBaseAnimation.h"

namespace pxe {

// Picks one of a sprite's pre-rotated frames from an angle instead of from
// time: frame i shows the picture turned by i * baked degrees.
class PxPrerotatedAnimation : public PxBaseAnimation {
  KIT_CLASS(PxPrerotatedAnimation)
  static constexpr const char* PREROTATED = "prerotated_animation";

  // `baked` is the step in degrees between two rotation frames; it must lie
  // in (0, 720] for there to be any rotation frame at all.
  PxPrerotatedAnimation(PxAnimationController* parent, double baked);

  // Number of rotation frames: 360 / baked rounded half up; 0 when the step
  // gives none (or more than an int holds).
  int rotations = 0;
  double baked = 0;

  double angle() const { return angle_; }
  // Shows the rotation frame nearest to the angle. Throws
  // std::invalid_argument for NaN or infinite angles and std::logic_error
  // when there are no rotation frames; nothing changes then.
  double set_angle(double value);

  // Shows the frame through the parent whether or not anything is current.
  int set_curIndex(int value) override;

 private:
  double angle_ = 0;
};

}  // namespace pxe

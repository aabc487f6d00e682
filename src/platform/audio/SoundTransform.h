#pragma once

#include <algorithm>
#include <cmath>

namespace kit {

// Loudness and balance of a playing sound.
struct SoundTransform {
  double volume = 1;  // 0 is silent, 1 full; more is allowed and limited by the device
  double pan = 0;     // -1 left .. 1 right

  SoundTransform() = default;
  SoundTransform(double v, double p = 0) : volume(v), pan(p) {}

  // Negative or unusable volumes become 0, pans are held to -1..1.
  SoundTransform clamped() const {
    SoundTransform t;
    t.volume = std::isfinite(volume) ? std::max(0.0, volume) : 0.0;
    t.pan = std::isfinite(pan) ? std::clamp(pan, -1.0, 1.0) : 0.0;
    return t;
  }

  bool operator==(const SoundTransform&) const = default;
};

}  // namespace kit

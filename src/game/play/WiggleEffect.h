#pragma once

#include <memory>

#include "game/play/WiggleShader.h"
#include "platform/core/Object.h"

namespace game {

// Owns one wiggle shader and feeds it its wave settings and clock. Scripts
// put the shader on a camera; the play screen advances the clock.
class WiggleEffect : public kit::Object {
  KIT_CLASS(WiggleEffect)
  WiggleEffect();

  std::shared_ptr<WiggleShader> shader;

  double waveSpeed() const { return waveSpeed_; }
  double set_waveSpeed(double v);
  double waveFrequency() const { return waveFrequency_; }
  double set_waveFrequency(double v);
  double waveAmplitude() const { return waveAmplitude_; }
  double set_waveAmplitude(double v);

  // Advances the clock by `elapsed`.
  void update(double elapsed);

 private:
  double waveSpeed_ = 0;
  double waveFrequency_ = 0;
  double waveAmplitude_ = 0;
};

}  // namespace game

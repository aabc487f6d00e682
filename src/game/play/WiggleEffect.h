#pragma once

#include <memory>

#include "platform/core/Object.h"
#include "pxe/graphics/tile/PxGraphicsShader.h"

namespace game {

// A wave distortion: each pixel's texture lookup is shifted along a sine
// wave of the texture coordinate and the clock.
class WiggleShader : public pxe::PxGraphicsShader {
  KIT_CLASS(WiggleShader)
  // The distortions, as the program's effectType values.
  enum EffectType { DREAMY = 0, WAVY = 1, HEAT_WAVE_HORIZONTAL = 2, HEAT_WAVE_VERTICAL = 3, FLAG = 4 };

  WiggleShader();

  static const std::string& wiggleFragmentSource();

  // The wave's uniforms (each holds its value as a list of numbers).
  kit::ShaderParameter* uTime = nullptr;
  kit::ShaderParameter* effectType = nullptr;
  kit::ShaderParameter* uSpeed = nullptr;
  kit::ShaderParameter* uFrequency = nullptr;
  kit::ShaderParameter* uWaveAmplitude = nullptr;
};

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

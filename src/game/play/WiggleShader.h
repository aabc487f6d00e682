#pragma once

#include <string>

#include "pxe/graphics/tile/PxGraphicsShader.h"

namespace game {

// A wave distortion: each pixel's texture lookup is shifted along a sine
// wave of the texture coordinate and the clock. The colour is the plain
// sample at the shifted place (no colour transform).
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

}  // namespace game

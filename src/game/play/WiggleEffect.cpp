/*
 * Keeps the wave settings in two places, as plain members for reading back and as shader
 * parameters for drawing, and the setters write both. The clock lives only in the shader, where
 * the constructor sets it to 0 and update adds to it.
 */
#include "game/play/WiggleEffect.h"

namespace game {

KIT_BIND(WiggleEffect, kit::Object, "game.play.WiggleEffect") {
  b.field("shader", &WiggleEffect::shader);
  b.property("waveSpeed", &WiggleEffect::waveSpeed, &WiggleEffect::set_waveSpeed);
  b.property("waveFrequency", &WiggleEffect::waveFrequency, &WiggleEffect::set_waveFrequency);
  b.property("waveAmplitude", &WiggleEffect::waveAmplitude, &WiggleEffect::set_waveAmplitude);
  b.method("update", &WiggleEffect::update);
}

namespace {

// A missing parameter is skipped, so the setters still store their value.
void setSingle(kit::ShaderParameter* parameter, double v) {
  if (parameter) parameter->value = {v};
}

}  // namespace

WiggleEffect::WiggleEffect() : shader(std::make_shared<WiggleShader>()) { setSingle(shader->uTime, 0); }

double WiggleEffect::set_waveSpeed(double v) {
  waveSpeed_ = v;
  setSingle(shader->uSpeed, v);
  return v;
}

double WiggleEffect::set_waveFrequency(double v) {
  waveFrequency_ = v;
  setSingle(shader->uFrequency, v);
  return v;
}

double WiggleEffect::set_waveAmplitude(double v) {
  waveAmplitude_ = v;
  setSingle(shader->uWaveAmplitude, v);
  return v;
}

void WiggleEffect::update(double elapsed) {
  auto* clock = shader->uTime;
  if (!clock) return;
  // A clock emptied by a script starts again from this step.
  if (clock->value.empty()) clock->value = {0};
  // Cuts a longer list down to one number before adding: two steps of 0.25 take the clock from 0
  // to 0.5.
  clock->value.resize(1);
  clock->value[0] += elapsed;
}

}  // namespace game

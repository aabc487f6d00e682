#include "game/play/WiggleEffect.h"

namespace game {

KIT_BIND(WiggleShader, pxe::PxGraphicsShader, "game.play.WiggleShader") {}

KIT_BIND(WiggleEffect, kit::Object, "game.play.WiggleEffect") {
  b.field("shader", &WiggleEffect::shader);
  b.property("waveSpeed", &WiggleEffect::waveSpeed, &WiggleEffect::set_waveSpeed);
  b.property("waveFrequency", &WiggleEffect::waveFrequency, &WiggleEffect::set_waveFrequency);
  b.property("waveAmplitude", &WiggleEffect::waveAmplitude, &WiggleEffect::set_waveAmplitude);
  b.method("update", &WiggleEffect::update);
}

namespace {

// Written in the older GLSL style the platform accepts; the colour is the
// plain texture sample at the shifted coordinate.
const char* const kWiggle = R"(
uniform float uTime;

const int EFFECT_TYPE_DREAMY = 0;
const int EFFECT_TYPE_WAVY = 1;
const int EFFECT_TYPE_HEAT_WAVE_HORIZONTAL = 2;
const int EFFECT_TYPE_HEAT_WAVE_VERTICAL = 3;
const int EFFECT_TYPE_FLAG = 4;

uniform int effectType;
uniform float uSpeed;
uniform float uFrequency;
uniform float uWaveAmplitude;

vec2 sineWave(vec2 pt) {
	float x = 0.0;
	float y = 0.0;
	float t = uTime * uSpeed;
	if (effectType == EFFECT_TYPE_DREAMY) {
		x = sin(pt.y * uFrequency + t) * uWaveAmplitude;
	} else if (effectType == EFFECT_TYPE_WAVY) {
		y = sin(pt.x * uFrequency + t) * uWaveAmplitude;
	} else if (effectType == EFFECT_TYPE_HEAT_WAVE_HORIZONTAL) {
		x = sin(pt.x * uFrequency + t) * uWaveAmplitude;
	} else if (effectType == EFFECT_TYPE_HEAT_WAVE_VERTICAL) {
		y = sin(pt.y * uFrequency + t) * uWaveAmplitude;
	} else if (effectType == EFFECT_TYPE_FLAG) {
		y = sin(pt.y * uFrequency + 10.0 * pt.x + t) * uWaveAmplitude;
		x = sin(pt.x * uFrequency + 5.0 * pt.y + t) * uWaveAmplitude;
	}
	return vec2(pt.x + x, pt.y + y);
}

void main(void) {
	gl_FragColor = texture2D(bitmap, sineWave(kit_TextureCoordv));
}
)";

void setSingle(kit::ShaderParameter* parameter, double v) {
  if (parameter) parameter->value = {v};
}

}  // namespace

const std::string& WiggleShader::wiggleFragmentSource() {
  static const std::string text = pxe::PxGraphicsShader::fragmentHeader() + kWiggle;
  return text;
}

WiggleShader::WiggleShader() : pxe::PxGraphicsShader({}, wiggleFragmentSource()) {
  uTime = parameter("uTime");
  effectType = parameter("effectType");
  uSpeed = parameter("uSpeed");
  uFrequency = parameter("uFrequency");
  uWaveAmplitude = parameter("uWaveAmplitude");
}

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
  clock->value.resize(1);
  clock->value[0] += elapsed;
}

}  // namespace game

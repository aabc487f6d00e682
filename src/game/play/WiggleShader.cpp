/*
 * Assembles the wave program and gives C++ code access to its uniforms. With the DREAMY type, a
 * frequency of 10, an amplitude of 0.05 and time 0, a pixel at height 0.1 is read about 0.042
 * further along x, which is 0.05 * sin(1).
 */
#include "game/play/WiggleShader.h"

namespace game {

KIT_BIND(WiggleShader, pxe::PxGraphicsShader, "game.play.WiggleShader") {}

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

}  // namespace

// The body uses `bitmap` and `kit_TextureCoordv` without declaring them, so the shared header has
// to stand in front of it. The joined text is built once.
const std::string& WiggleShader::wiggleFragmentSource() {
  static const std::string text = pxe::PxGraphicsShader::fragmentHeader() + kWiggle;
  return text;
}

// Each name must match its uniform in the program text exactly. The lookups come after the base
// constructor, which receives that text.
WiggleShader::WiggleShader() : pxe::PxGraphicsShader({}, wiggleFragmentSource()) {
  uTime = parameter("uTime");
  effectType = parameter("effectType");
  uSpeed = parameter("uSpeed");
  uFrequency = parameter("uFrequency");
  uWaveAmplitude = parameter("uWaveAmplitude");
}

}  // namespace game

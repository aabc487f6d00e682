#pragma once

#include <memory>
#include <string>

#include "platform/gfx/Shader.h"

namespace kit::test {

// A quad-batch shader written like the engine's: per-vertex alpha, colour
// multipliers and offsets on top of the platform inputs, in the older GLSL
// style.
inline const char* quadVertexSource() {
  return R"(
attribute float alpha;
attribute vec4 colorMultiplier;
attribute vec4 colorOffset;
uniform bool hasColorTransform;

attribute float kit_Alpha;
attribute vec4 kit_ColorMultiplier;
attribute vec4 kit_ColorOffset;
attribute vec4 kit_Position;
attribute vec2 kit_TextureCoord;
varying float kit_Alphav;
varying vec4 kit_ColorMultiplierv;
varying vec4 kit_ColorOffsetv;
varying vec2 kit_TextureCoordv;
uniform mat4 kit_Matrix;
uniform bool kit_HasColorTransform;
uniform vec2 kit_TextureSize;

void main(void) {
	kit_Alphav = kit_Alpha;
	kit_TextureCoordv = kit_TextureCoord;
	if (kit_HasColorTransform) {
		kit_ColorMultiplierv = kit_ColorMultiplier;
		kit_ColorOffsetv = kit_ColorOffset / 255.0;
	}
	gl_Position = kit_Matrix * kit_Position;
	kit_Alphav = kit_Alpha * alpha;
	if (hasColorTransform) {
		kit_ColorOffsetv = colorOffset / 255.0;
		kit_ColorMultiplierv = colorMultiplier;
	}
}
)";
}

inline const char* quadFragmentSource() {
  return R"(
varying float kit_Alphav;
varying vec4 kit_ColorMultiplierv;
varying vec4 kit_ColorOffsetv;
varying vec2 kit_TextureCoordv;
uniform sampler2D bitmap;
uniform bool hasTransform;
uniform bool hasColorTransform;

vec4 pxe_texture2D(sampler2D bitmap, vec2 coord) {
	vec4 color = texture2D(bitmap, coord);
	if (!hasTransform) return color;
	if (color.a == 0.0) return vec4(0.0);
	if (!hasColorTransform) return color * kit_Alphav;
	color = vec4(color.rgb / color.a, color.a);
	color = clamp(kit_ColorOffsetv + color * kit_ColorMultiplierv, 0.0, 1.0);
	if (color.a > 0.0) return vec4(color.rgb * color.a * kit_Alphav, color.a * kit_Alphav);
	return vec4(0.0);
}

void main(void) {
	gl_FragColor = pxe_texture2D(bitmap, kit_TextureCoordv);
}
)";
}

inline std::shared_ptr<GraphicsShader> makeQuadShader() {
  auto s = std::make_shared<GraphicsShader>(quadVertexSource(), quadFragmentSource());
  s->parameter("hasTransform")->value = {1};
  s->parameter("hasColorTransform")->value = {0};
  return s;
}

}  // namespace kit::test

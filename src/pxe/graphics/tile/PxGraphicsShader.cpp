#include "pxe/graphics/tile/PxGraphicsShader.h"

namespace pxe {

KIT_BIND(PxGraphicsShader, kit::Object, "pxe.graphics.tile.PxGraphicsShader") {}

namespace {

const char* const kVertex = R"(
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
	kit_ColorMultiplierv = vec4(1.0);
	kit_ColorOffsetv = vec4(0.0);
	if (kit_HasColorTransform) {
		kit_ColorMultiplierv = kit_ColorMultiplier;
		kit_ColorOffsetv = kit_ColorOffset / 255.0;
	}
	gl_Position = kit_Matrix * kit_Position;

	// The batch's own values replace the platform's.
	kit_Alphav = kit_Alpha * alpha;
	if (hasColorTransform) {
		kit_ColorOffsetv = colorOffset / 255.0;
		kit_ColorMultiplierv = colorMultiplier;
	}
}
)";

const char* const kFragmentHeader = R"(
varying float kit_Alphav;
varying vec4 kit_ColorMultiplierv;
varying vec4 kit_ColorOffsetv;
varying vec2 kit_TextureCoordv;
uniform bool kit_HasColorTransform;
uniform vec2 kit_TextureSize;
uniform sampler2D bitmap;
uniform bool hasTransform;
uniform bool hasColorTransform;

vec4 pxe_texture2D(sampler2D bitmap, vec2 coord) {
	vec4 color = texture2D(bitmap, coord);
	if (!hasTransform) {
		return color;
	}
	if (color.a == 0.0) {
		return vec4(0.0, 0.0, 0.0, 0.0);
	}
	if (!hasColorTransform) {
		return color * kit_Alphav;
	}
	color = vec4(color.rgb / color.a, color.a);
	color = clamp(kit_ColorOffsetv + color * kit_ColorMultiplierv, 0.0, 1.0);
	if (color.a > 0.0) {
		return vec4(color.rgb * color.a * kit_Alphav, color.a * kit_Alphav);
	}
	return vec4(0.0, 0.0, 0.0, 0.0);
}
)";

const char* const kFragmentMain = R"(
void main(void) {
	gl_FragColor = pxe_texture2D(bitmap, kit_TextureCoordv);
}
)";

}  // namespace

const std::string& PxGraphicsShader::vertexSource() {
  static const std::string text = kVertex;
  return text;
}

const std::string& PxGraphicsShader::fragmentHeader() {
  static const std::string text = kFragmentHeader;
  return text;
}

const std::string& PxGraphicsShader::fragmentSource() {
  static const std::string text = std::string(kFragmentHeader) + kFragmentMain;
  return text;
}

PxGraphicsShader::PxGraphicsShader(std::string vertex, std::string fragment)
    : kit::GraphicsShader(vertex.empty() ? vertexSource() : std::move(vertex),
                          fragment.empty() ? fragmentSource() : std::move(fragment)) {
  linkParameters();
}

void PxGraphicsShader::setSources(std::string vertex, std::string fragment) {
  kit::GraphicsShader::setSources(std::move(vertex), std::move(fragment));
  linkParameters();
}

void PxGraphicsShader::linkParameters() {
  bitmap = input("bitmap");
  alpha = parameter("alpha");
  colorMultiplier = parameter("colorMultiplier");
  colorOffset = parameter("colorOffset");
  hasColorTransform = parameter("hasColorTransform");
  hasTransform = parameter("hasTransform");
}

}  // namespace pxe

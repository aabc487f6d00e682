#pragma once

#include <string>

#include "platform/gfx/Shader.h"

namespace pxe {

// The default shader of quad batches; every graphic owns one. On top of the
// platform's inputs it takes a per-vertex alpha, colour multiplier and colour
// offset, so that every quad of a batch carries its own alpha and colour
// transform while the batch stays one draw call.
//
// Texels arrive premultiplied. With `hasTransform` false the texel is drawn
// unchanged; a transparent texel stays transparent whatever the offsets;
// without `hasColorTransform` only the alpha applies; with it the texel is
// unpremultiplied, every channel (alpha included) becomes
// clamp(offset + value * multiplier), and the result is premultiplied again
// and scaled by the vertex alpha.
class PxGraphicsShader : public kit::GraphicsShader {
  KIT_CLASS(PxGraphicsShader)
  // Subclasses pass their own program texts; an empty text takes the
  // engine's. A fragment program of a subclass may start with
  // fragmentHeader() to reuse pxe_texture2D.
  explicit PxGraphicsShader(std::string vertexSource = {}, std::string fragmentSource = {});

  static const std::string& vertexSource();
  // Declarations and pxe_texture2D(bitmap, coord), without main().
  static const std::string& fragmentHeader();
  // fragmentHeader() followed by a main() that outputs pxe_texture2D.
  static const std::string& fragmentSource();

  // New texts: the parameter fields follow the new declarations.
  void setSources(std::string vertexSource, std::string fragmentSource);

  // Null when the program texts do not declare them.
  kit::ShaderInput* bitmap = nullptr;
  kit::ShaderParameter* alpha = nullptr;
  kit::ShaderParameter* colorMultiplier = nullptr;
  kit::ShaderParameter* colorOffset = nullptr;
  kit::ShaderParameter* hasColorTransform = nullptr;
  kit::ShaderParameter* hasTransform = nullptr;

 private:
  void linkParameters();
};

}  // namespace pxe

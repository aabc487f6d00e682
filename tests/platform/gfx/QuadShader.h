#pragma once

#include <memory>
#include <string>

#include "platform/gfx/Shader.h"

namespace kit::test {

// The engine's quad shader (per-vertex alpha, colour multipliers and
// offsets), ready to draw with its transform on and colours off.
inline std::shared_ptr<GraphicsShader> makeQuadShader() {
  auto s = std::make_shared<GraphicsShader>(quadShader::vertexSource(), quadShader::fragmentSource());
  s->parameter("hasTransform")->value = {1};
  s->parameter("hasColorTransform")->value = {0};
  return s;
}

}  // namespace kit::test

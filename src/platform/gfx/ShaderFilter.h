#pragma once

#include <memory>

#include "platform/display/DisplayObject.h"
#include "platform/gfx/Shader.h"

namespace kit {

// A filter that draws a display object's picture through a shader: the
// object and its children are drawn into a picture of their own, which the
// shader then draws as its "bitmap" input (texture coordinates 0..1 across
// the picture). The shader's parameter values are read when the frame is
// drawn. Several filters apply in list order. Software mode draws the
// picture without the shader's effect.
class ShaderFilter : public BitmapFilter {
 public:
  explicit ShaderFilter(std::shared_ptr<Shader> s = nullptr) : shader(std::move(s)) {}

  std::shared_ptr<Shader> shader;
};

}  // namespace kit

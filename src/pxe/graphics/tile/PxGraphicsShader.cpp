/*
 * Supplies the quad shader's default program texts and keeps direct pointers to its inputs, looked
 * up again whenever the texts change.
 */
#include "pxe/graphics/tile/PxGraphicsShader.h"

namespace pxe {

KIT_BIND(PxGraphicsShader, kit::Object, "pxe.graphics.tile.PxGraphicsShader") {}

const std::string& PxGraphicsShader::vertexSource() { return kit::quadShader::vertexSource(); }

const std::string& PxGraphicsShader::fragmentHeader() { return kit::quadShader::fragmentHeader(); }

const std::string& PxGraphicsShader::fragmentSource() { return kit::quadShader::fragmentSource(); }

// An empty text is replaced by the default here; setSources() passes its texts on as they are.
PxGraphicsShader::PxGraphicsShader(std::string vertex, std::string fragment)
    : kit::GraphicsShader(vertex.empty() ? vertexSource() : std::move(vertex),
                          fragment.empty() ? fragmentSource() : std::move(fragment)) {
  linkParameters();
}

void PxGraphicsShader::setSources(std::string vertex, std::string fragment) {
  kit::GraphicsShader::setSources(std::move(vertex), std::move(fragment));
  // The lookup must follow the base call, because the pointers have to match the declarations of
  // the new program, not the previous one.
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

/*
 * Sizes the backend to the window, draws the stage through it and presents last, once the picture
 * is complete.
 */
#include "platform/gfx/GLStageRenderer.h"

namespace kit {

void GLStageRenderer::render(Stage& stage) {
  int w = 0, h = 0;
  Application::drawableSize(w, h);
  // The OR forces the colour opaque.
  backend_.beginFrame(w, h, stage.color | 0xFF000000u);
  renderer_.drawStage(stage);
  backend_.present();
}

void GLStageRenderer::uploadAhead(const BitmapData& bitmap) { backend_.uploadAhead(bitmap); }

std::vector<uint32_t> GLStageRenderer::readPixels(int x, int y, int width, int height) {
  return backend_.readFramePixels(x, y, width, height);
}

}  // namespace kit

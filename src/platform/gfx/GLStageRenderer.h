#pragma once

#include "platform/gfx/DisplayListRenderer.h"
#include "platform/gfx/FrameRenderer.h"
#include "platform/gfx/GLBackend.h"

namespace kit {

// Draws the stage with OpenGL into the window, once per frame.
class GLStageRenderer : public FrameRenderer {
 public:
  void render(Stage& stage) override;
  std::vector<uint32_t> readPixels(int x, int y, int width, int height) override;
  void uploadAhead(const BitmapData& bitmap) override;
  int drawCalls() const { return backend_.drawCalls(); }

 private:
  GLBackend backend_;
  // Kept from frame to frame with the room its lists grew to.
  DisplayListRenderer renderer_{backend_};
};

}  // namespace kit

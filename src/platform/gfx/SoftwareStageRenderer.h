#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/FrameRenderer.h"

namespace kit {

// Draws the stage on the CPU (the software compositor) and shows the frame
// in the window's surface: the renderer of windows without OpenGL.
class SoftwareStageRenderer : public FrameRenderer {
 public:
  void render(Stage& stage) override;
  std::vector<uint32_t> readPixels(int x, int y, int width, int height) override;

 private:
  void present();

  std::vector<uint32_t> frame_;  // premultiplied 0xAARRGGBB
  int width_ = 0, height_ = 0;
};

}  // namespace kit

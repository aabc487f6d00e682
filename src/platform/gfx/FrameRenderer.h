#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/app/Application.h"

namespace kit {

class BitmapData;

// A stage renderer whose last frame can be read back.
class FrameRenderer : public StageRenderer {
 public:
  // Pixels of the last frame as 0xAARRGGBB (premultiplied, opaque over the
  // stage colour), rows from the top; pixels outside the frame read as 0.
  virtual std::vector<uint32_t> readPixels(int x, int y, int width, int height) = 0;
  // Sends the picture up as the texture its first draw would make, so that
  // the frame that first shows it has nothing left to upload; a renderer
  // without textures has nothing to do. Frame-loop thread only.
  virtual void uploadAhead(const BitmapData& bitmap) {}
};

// The renderer for the application's window: the GL renderer when the
// render context is "opengl", the software compositor otherwise.
std::unique_ptr<FrameRenderer> createStageRenderer();

// The last frame drawn by the application's renderer (see FrameRenderer);
// zeros when there is none. Tests read what was drawn this way, in both modes.
std::vector<uint32_t> readPixels(int x, int y, int width, int height);
// uploadAhead on the application's renderer, when there is one.
void uploadAhead(const BitmapData& bitmap);

}  // namespace kit

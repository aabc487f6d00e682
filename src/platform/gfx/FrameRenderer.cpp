/*
 * Picks the window's renderer by the application's context type and passes pixel reads and early
 * uploads to the running one, found by a dynamic_cast.
 */
#include "platform/gfx/FrameRenderer.h"

#include "platform/gfx/GLStageRenderer.h"
#include "platform/gfx/SoftwareStageRenderer.h"

namespace kit {

std::unique_ptr<FrameRenderer> createStageRenderer() {
  if (Application::renderContextType() == "opengl") return std::make_unique<GLStageRenderer>();
  return std::make_unique<SoftwareStageRenderer>();
}

std::vector<uint32_t> readPixels(int x, int y, int width, int height) {
  if (auto* r = dynamic_cast<FrameRenderer*>(Application::renderer())) return r->readPixels(x, y, width, height);
  // Negative sizes count as 0: 10 x -1 gives an empty vector.
  return std::vector<uint32_t>(size_t(std::max(0, width)) * size_t(std::max(0, height)), 0);
}

void uploadAhead(const BitmapData& bitmap) {
  if (auto* r = dynamic_cast<FrameRenderer*>(Application::renderer())) r->uploadAhead(bitmap);
}

}  // namespace kit

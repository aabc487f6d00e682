#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/RenderBackend.h"

namespace kit {

class BitmapData;

// Draws batches on the CPU: the software compositor of the window when there
// is no GL, and every BitmapData.draw. Triangles cover the pixels whose
// centres they contain (edges shared by two triangles belong to one), texture
// coordinates and vertex values are interpolated linearly, and colours go
// through the same shading and blend equations as the GL path (see Shader
// for what a shader means here).
class SoftwareBackend : public RenderBackend {
 public:
  // Draws into width x height premultiplied 0xAARRGGBB pixels.
  SoftwareBackend(uint32_t* premultipliedPixels, int width, int height);
  // Draws into a bitmap's own (straight) pixels.
  explicit SoftwareBackend(BitmapData& bitmap);

  int targetWidth() const override;
  int targetHeight() const override;
  void draw(const DrawBatch& batch) override;
  int pushTarget(int width, int height) override;
  void popTarget() override;
  void releaseTarget(int id) override;

 private:
  struct Surface {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    bool premultiplied = true;
    bool opaque = false;
    bool inUse = false;
    std::vector<uint32_t> storage;  // layers own their pixels
  };
  Surface& current() { return surfaces_[stack_.back()]; }

  std::vector<Surface> surfaces_;  // 0 is the target given at construction
  std::vector<int> stack_{0};
};

}  // namespace kit

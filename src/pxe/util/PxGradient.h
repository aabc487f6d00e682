#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/geom/Geom.h"

namespace kit {
class BitmapData;
}

namespace pxe {

// Linear colour gradients rendered into bitmaps, for widgets and transitions
// that build their pictures once. Colours are 0xAARRGGBB, spread evenly from
// the start of the gradient to its end; rotation 90 runs from the top (first
// colour) to the bottom (last colour), 0 from left to right. A chunk size
// above 1 draws the gradient in bands of that many rows.
class PxGradient {
 public:
  PxGradient() = delete;

  // What a gradient fill needs: its box, where each colour sits (0..255) and
  // each colour's opacity (0..1).
  struct Description {
    kit::Matrix matrix;
    std::vector<int> ratio;
    std::vector<double> alpha;
  };

  static Description createGradientMatrix(uint32_t width, uint32_t height, const std::vector<uint32_t>& colors,
                                          uint32_t chunkSize = 1, int rotation = 90);

  // A new transparent width x height bitmap holding the gradient (a size of
  // 0 counts as 1). `interpolate` picks the platform's RGB interpolation
  // over its linear-RGB one.
  static std::shared_ptr<kit::BitmapData> createGradientBitmapData(uint32_t width, uint32_t height,
                                                                   const std::vector<uint32_t>& colors,
                                                                   uint32_t chunkSize = 1, int rotation = 90,
                                                                   bool interpolate = true);

  // Blends a gradient of at most dest's size over dest at (destX, destY) and
  // returns dest.
  static std::shared_ptr<kit::BitmapData> overlayGradientOnBitmapData(
      std::shared_ptr<kit::BitmapData> dest, uint32_t width, uint32_t height, const std::vector<uint32_t>& colors,
      int destX = 0, int destY = 0, uint32_t chunkSize = 1, int rotation = 90, bool interpolate = true);
};

}  // namespace pxe

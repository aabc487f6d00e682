#pragma once

#include <memory>

#include "pxe/graphics/PxGraphicAsset.h"

namespace pxe {

// The transitions' built-in pictures, one graphic each through the cache.
struct TransitionGraphics {
  // 128 x 128 grey: white in its top-left half, an S-shaped ramp across the
  // anti-diagonal, black in its bottom-right corner. Only red is used.
  static const std::shared_ptr<const PxBitmapClass>& diagonalGradient();
  // 544 x 32 strips of 17 frames: empty, a white shape growing, all white.
  static const std::shared_ptr<const PxBitmapClass>& tileSquare();
  static const std::shared_ptr<const PxBitmapClass>& tileCircle();
  static const std::shared_ptr<const PxBitmapClass>& tileDiamond();
};

}  // namespace pxe

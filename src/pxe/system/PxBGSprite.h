#pragma once

#include <cstdint>

#include "pxe/PxSprite.h"

namespace pxe {

// A sprite that covers the whole visible view of every camera it draws to
// with one colour: its own 1 x 1 picture stretched over the view. Position,
// angle, offset and scroll play no part. A sub-state uses one as its
// background in tile mode.
class PxBGSprite : public PxSprite {
  KIT_CLASS(PxBGSprite)
  PxBGSprite();

  // Writes the colour (0xAARRGGBB) into the single pixel.
  void setColor(uint32_t color);
  void draw() override;
};

}  // namespace pxe

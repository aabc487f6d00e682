#pragma once

#include <cstdint>

#include "pxe/PxBasic.h"

namespace pxe {

// Paints one colour over every camera it draws to.
class PxBGSprite : public PxBasic {
 public:
  void setColor(uint32_t color) { color_ = color; }
  uint32_t color() const { return color_; }

 private:
  uint32_t color_ = 0;
};

}  // namespace pxe

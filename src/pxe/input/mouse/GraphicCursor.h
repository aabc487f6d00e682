#pragma once

#include "platform/gfx/BitmapData.h"

namespace pxe {

// The engine's default cursor picture: a 24 x 32 arrow whose tip is the
// top-left pixel, dark with a light inside, transparent around. The size
// arguments are ignored.
class GraphicCursor : public kit::BitmapData {
 public:
  static constexpr const char* resourceName = "__ASSET__:bitmap_pxe_input_mouse__PxMouse_GraphicCursor";

  explicit GraphicCursor(int width = 0, int height = 0, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
};

}  // namespace pxe

#pragma once

#include <cstdint>
#include <memory>

namespace kit {
class BitmapData;
}

namespace pxe {

struct PxBitmapClass;

// The engine's default cursor picture: a 24 x 32 arrow whose tip is the
// top-left pixel, from the engine part of the asset tree. The size arguments
// of `create` are ignored.
struct GraphicCursor {
  static constexpr const char* resourceName = "__ASSET__:bitmap_pxe_input_mouse__PxMouse_GraphicCursor";
  static constexpr const char* assetId = "pxe/images/ui/cursor.png";
  static std::shared_ptr<kit::BitmapData> create(int width = 0, int height = 0, bool transparent = true,
                                                 uint32_t fillColor = 0xFFFFFFFF);
  // The picture as a bitmap class, so that the graphic cache holds one record of it.
  static const std::shared_ptr<const PxBitmapClass>& bitmapClass();
};

}  // namespace pxe

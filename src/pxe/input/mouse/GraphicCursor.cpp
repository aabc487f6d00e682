/*
 * Loads the cursor picture from the engine's assets and wraps that loading in a bitmap class,
 * which is built once and shared by its callers.
 */
#include "pxe/input/mouse/GraphicCursor.h"

#include "pxe/graphics/PxGraphicAsset.h"
#include "pxe/system/PxEmbeddedGraphics.h"

namespace pxe {

std::shared_ptr<kit::BitmapData> GraphicCursor::create(int, int, bool, uint32_t) { return loadEngineBitmap(assetId); }

const std::shared_ptr<const PxBitmapClass>& GraphicCursor::bitmapClass() {
  static const auto c =
      std::make_shared<const PxBitmapClass>(PxBitmapClass{"pxe.input.mouse.GraphicCursor", [] { return create(); }});
  return c;
}

}  // namespace pxe

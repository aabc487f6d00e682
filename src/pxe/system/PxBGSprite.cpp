#include "pxe/system/PxBGSprite.h"

#include "platform/gfx/BitmapData.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/graphics/frames/PxFrame.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"

namespace pxe {

KIT_BIND(PxBGSprite, PxSprite, "pxe.system.PxBGSprite") { b.method("setColor", &PxBGSprite::setColor); }

PxBGSprite::PxBGSprite() : PxSprite(0, 0) {
  // A graphic of its own: every background owns its pixel.
  if (PxG::bitmap) makeGraphic(1, 1, 0xFFFFFFFF, true, PxG::bitmap->getUniqueKey("bg_graphic_"));
  scrollFactor->set(0, 0);
}

void PxBGSprite::setColor(uint32_t color) {
  if (auto bitmap = pixels()) bitmap->setPixel32(0, 0, color);
  dirty = true;
}

void PxBGSprite::draw() {
  if (!_frame) return;
  if (dirty && PxG::renderBlit) calcFrame();
  auto cams = get_cameras();
  if (!cams) return;
  for (const auto& camera : *cams) {
    if (!camera || !camera->visible() || !camera->exists()) continue;
    // Over the visible region, which a zoom other than the initial one moves
    // away from the view's origin.
    _matrix.identity();
    _matrix.scale(camera->viewWidth, camera->viewHeight);
    _matrix.translate(camera->viewOffsetX, camera->viewOffsetY);
    camera->drawPixels(_frame.get(), framePixels, _matrix, drawnColorTransform());
  }
}

}  // namespace pxe

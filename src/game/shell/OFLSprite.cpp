/*
 * Copies a display object's picture into the sprite's bitmap a fixed number of times.
 */
#include "game/shell/OFLSprite.h"

#include "platform/display/DisplayObject.h"
#include "platform/gfx/BitmapData.h"

namespace game {

KIT_BIND(OFLSprite, pxe::PxSprite, "game.shell.OFLSprite") { b.field("_frameCount", &OFLSprite::_frameCount); }

OFLSprite::OFLSprite(double x, double y, int width, int height, std::shared_ptr<kit::Sprite> flSprite)
    : pxe::PxSprite(x, y), flSprite(std::move(flSprite)) {
  // The bitmap must exist before the first drawing; it starts fully transparent.
  makeGraphic(width, height, 0x00000000);
  drawDisplayObject();
}

OFLSprite::~OFLSprite() = default;

void OFLSprite::update(double elapsed) {
  // With the constructor's drawing this makes three attempts; one without bitmap or source still
  // counts.
  if (_frameCount == 2) return;
  drawDisplayObject();
  _frameCount++;
}

void OFLSprite::drawDisplayObject() {
  auto bitmap = pixels();
  if (!bitmap || !flSprite) return;
  bitmap->draw(*flSprite);
  dirty = true;
}

}  // namespace game

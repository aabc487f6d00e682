/*
 * Sets up the block's fixed state once, in the constructor, with a picture of its own size, and on
 * destroy releases the tile sprite before the base sprite.
 */
#include "pxe/tile/PxTileblock.h"

#include "pxe/util/PxDestroyUtil.h"

namespace pxe {

KIT_BIND(PxTileblock, PxSprite, "pxe.tile.PxTileblock") { b.field("tileSprite", &PxTileblock::tileSprite); }

PxTileblock::PxTileblock(int x, int y, int width, int height) : PxSprite(x, y) {
  makeGraphic(width, height, 0x00000000, true);
  set_active(false);
  set_immovable(true);
  set_moves(false);
}

void PxTileblock::destroy() {
  tileSprite = PxDestroyUtil::destroy(tileSprite);
  PxSprite::destroy();
}

}  // namespace pxe

// A sprite-sheet packer description ("name = x y width height" lines), read
// for a picture and every frame taken by a sprite.
#include "../AtlasSupport.h"

PXE_FUZZ_INIT {
  fuzz::setUpAtlases();
  return 0;
}

PXE_FUZZ_TARGET {
  fuzz::readAtlas(&pxe::PxAtlasFrames::fromSpriteSheetPacker, data, size);
  return 0;
}

// A Sparrow atlas description (XML), read for a picture and every frame
// taken by a sprite.
#include "../AtlasSupport.h"

PXE_FUZZ_INIT {
  fuzz::setUpAtlases();
  return 0;
}

PXE_FUZZ_TARGET {
  fuzz::readAtlas(&pxe::PxAtlasFrames::fromSparrow, data, size);
  return 0;
}

// A picture file's bytes, as the graphic cache reads them.
#include "../FuzzSupport.h"
#include "platform/gfx/BitmapData.h"

PXE_FUZZ_INIT {
  fuzz::quiet();
  return 0;
}

PXE_FUZZ_TARGET {
  if (auto bitmap = kit::BitmapData::fromBytes(data, size, "fuzzed"))
    bitmap->getPixel32(bitmap->width() - 1, bitmap->height() - 1);
  return 0;
}

// An asset library's manifest ("manifest/<library>.json").
#include "../FuzzSupport.h"
#include "platform/assets/AssetLibraries.h"

PXE_FUZZ_INIT {
  fuzz::quiet();
  return 0;
}

// The result is dropped: a run fails only by crashing or tripping a sanitizer.
PXE_FUZZ_TARGET {
  kit::AssetLibraries::parseManifest("fuzzed", fuzz::text(data, size));
  return 0;
}

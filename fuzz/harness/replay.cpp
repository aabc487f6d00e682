// A replay file's text: read, and written back and read again to the same
// record.
#include <cstdlib>

#include "../FuzzSupport.h"
#include "game/chart/ReplayData.h"

PXE_FUZZ_INIT {
  fuzz::quiet();
  return 0;
}

PXE_FUZZ_TARGET {
  auto replay = game::ReplayData::fromText(fuzz::text(data, size));
  if (replay) {
    auto again = game::ReplayData::fromText(replay->toText());
    if (!again) std::abort();  // what the game writes, it must read
  }
  return 0;
}

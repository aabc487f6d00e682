// The chart editor's saving: a chart read as the editor opens it, saved as
// a chart file and as the autosave, and each read back. What the editor
// writes it must read, and saving what it read back writes the same text.
#include <cstdlib>

#include "../FuzzSupport.h"
#include "game/chart/Song.h"

PXE_FUZZ_INIT {
  fuzz::quiet();
  return 0;
}

PXE_FUZZ_TARGET {
  game::SongData song;
  try {
    song = game::Song::parseJSONshit(fuzz::text(data, size));
  } catch (const game::ChartError&) {
    return 0;
  }
  for (int indent : {1, -1}) {
    const std::string saved = song.toChartText(indent);
    try {
      if (game::Song::parseJSONshit(saved).toChartText(indent) != saved) std::abort();
    } catch (const game::ChartError&) {
      std::abort();
    }
  }
  return 0;
}

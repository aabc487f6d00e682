// Chart text as a song file holds it: read into a song record, brought to
// the current form (tempo segments rebuilt), the section times laid out,
// and written back as the editor saves it.
#include "../FuzzSupport.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"

PXE_FUZZ_INIT {
  fuzz::quiet();
  return 0;
}

PXE_FUZZ_TARGET {
  game::SongData song = game::Song::loadFromJsonRAW(fuzz::text(data, size));
  if (song) {
    game::Song::conversionChecks(song);
    song.updateSectionTimes();
    game::Song::parseJSONshit(song.toChartText());
  }
  game::TimingStruct::clearTimings();
  return 0;
}

// The chart editor's autosave, as "load autosave" reads it from the save
// slot: through the chart checks, then brought to the current form, its
// section times laid out, and autosaved again, which must read back.
#include <cstdlib>

#include "../FuzzSupport.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "game/editor/ChartingState.h"
#include "game/settings/SaveSlotData.h"
#include "pxe/PxG.h"
#include "pxe/util/PxSave.h"

PXE_FUZZ_INIT {
  fuzz::quiet();
  return 0;
}

PXE_FUZZ_TARGET {
  // A slot held in memory only: nothing is flushed.
  if (!pxe::PxG::save) pxe::PxG::save = std::make_shared<pxe::PxSave>();
  game::SaveSlotData::set("autosave", fuzz::text(data, size));
  game::SongData song = game::ChartingState::readAutosave();
  if (song) {
    game::Song::conversionChecks(song);
    song.updateSectionTimes();
    game::SaveSlotData::set("autosave", song.toChartText(-1));
    if (!game::ChartingState::readAutosave()) std::abort();
  }
  game::TimingStruct::clearTimings();
  return 0;
}

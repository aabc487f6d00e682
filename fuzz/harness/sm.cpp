// A StepMania ".sm" file: read, checked, and converted to the game's chart
// text, which is then read as a chart.
#include "../FuzzSupport.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "game/chart/smTools/SMFile.h"
#include "platform/assets/Assets.h"

PXE_FUZZ_INIT {
  fuzz::quiet();
  kit::Assets::setRoot(fuzz::scratch());
  return 0;
}

PXE_FUZZ_TARGET {
  fuzz::writeFile(fuzz::scratch() / "input.sm", data, size);
  if (auto file = game::SMFile::loadFile("input.sm")) {
    // The music is looked up as free play and the play screen look it up,
    // never opened: whatever the file names stays a name inside the tree.
    if (auto music = file->musicId("songs")) kit::Assets::resolve(kit::Input::Sound, *music);
    // The chart the last input left is read as a stale one would be.
    file->keptConversion("converted.json");
    if (auto chart = file->convertToQVX((fuzz::scratch() / "converted.json").string()))
      game::Song::conversionChecks(game::Song::loadFromJsonRAW(*chart));
  }
  game::TimingStruct::clearTimings();
  return 0;
}

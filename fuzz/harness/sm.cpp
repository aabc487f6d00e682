// A StepMania ".sm" file: read, checked, and converted to the game's chart
// text, which is then read as a chart.
#include "../FuzzSupport.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "game/chart/smTools/SMFile.h"

PXE_FUZZ_INIT {
  fuzz::quiet();
  return 0;
}

PXE_FUZZ_TARGET {
  const auto input = fuzz::scratch() / "input.sm";
  fuzz::writeFile(input, data, size);
  if (auto file = game::SMFile::loadFile(input.string())) {
    if (auto chart = file->convertToQVX((fuzz::scratch() / "converted.json").string()))
      game::Song::conversionChecks(game::Song::loadFromJsonRAW(*chart));
  }
  game::TimingStruct::clearTimings();
  return 0;
}

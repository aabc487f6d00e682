#include "game/chart/Conductor.h"

#include <cmath>

#include "game/chart/SongData.h"
#include "game/settings/SaveSlotData.h"

namespace game {

void Conductor::changeBPM(double newBpm, bool) {
  bpm = newBpm;
  crochet = 60 / bpm * 1000;
  stepCrochet = crochet * 0.25;
}

void Conductor::mapBPMChanges(const SongData& song) {
  std::vector<BpmChangeEntry> map;
  double tempo = song.bpm();
  int32_t steps = 0;
  double position = 0;
  for (const SectionData& section : song.sections()) {
    if (section.changeBPM() && section.bpm() != tempo) {
      tempo = section.bpm();
      map.push_back({steps, position, tempo});
    }
    int32_t length = section.lengthInSteps();
    steps += length;
    position += ((60 / tempo) * 1000 * 0.25) * length;
  }
  bpmChangeMap = std::move(map);
}

void Conductor::recalculateTimings() {
  // The reader keeps the stored value a whole number of frames within its
  // range; it is missing only before the defaults are filled in.
  kit::Value frames = SaveSlotData::get("frames");
  safeFrames = frames.isNumber() || frames.isBool() ? frames.asInt() : 0;
  safeZoneOffset = std::floor(safeFrames / 60.0 * 1000);
  timeScale = safeZoneOffset / 166;
}

int32_t Conductor::stepAt(double position) {
  BpmChangeEntry last;
  for (const BpmChangeEntry& e : bpmChangeMap)
    if (position >= e.songTime) last = e;
  double steps = std::floor((position - last.songTime) / stepCrochet);
  // Far-off or undefined positions (NaN, no tempo yet) count no steps.
  return last.stepTime + (std::fabs(steps) < 1e9 ? static_cast<int32_t>(steps) : 0);
}

}  // namespace game

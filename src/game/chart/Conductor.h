#pragma once

#include <cstdint>
#include <vector>

namespace game {

class SongData;

// A tempo change of a chart's sections, as the beat clock maps them.
struct BpmChangeEntry {
  int32_t stepTime = 0;  // steps from the song's start to the changing section
  double songTime = 0;   // ms from the song's start to that point
  double bpm = 0;        // the tempo from there on

  bool operator==(const BpmChangeEntry&) const = default;
};

// The game's beat clock: the current tempo and its beat and step lengths,
// the song position, and the player's safe-frames setting turned into the
// size of the widest hit window. Statics only; frame-loop thread. Its values
// change only when someone calls an operation or assigns a field.
class Conductor {
 public:
  Conductor() = delete;

  static inline double bpm = 100;
  static inline double crochet = 600;      // one beat, ms
  static inline double stepCrochet = 150;  // a quarter beat, ms
  static inline double songPosition = 0;   // ms
  static inline double lastSongPos = 0;
  static inline double rawPosition = 0;

  static inline int32_t safeFrames = 10;  // frames of a 60 Hz display
  static inline double safeZoneOffset = 166;  // ms, always whole
  static inline double timeScale = 1.0;       // safeZoneOffset / 166

  // The tempo changes of the chart last mapped. Each mapping assigns a new
  // list, so a copy taken earlier keeps its entries.
  static inline std::vector<BpmChangeEntry> bpmChangeMap;

  // The Bool is accepted for its callers and changes nothing.
  static void changeBPM(double newBpm, bool recalcLength = true);
  // Rebuilds bpmChangeMap from the sections' tempo changes, each section
  // timed by its own "lengthInSteps" at the tempo it sets.
  static void mapBPMChanges(const SongData& song);
  // Reads the "frames" setting and resizes the hit window from it.
  static void recalculateTimings();

  // The step at a song position by bpmChangeMap: the last change at or
  // before the position (else the start of the song at the current
  // stepCrochet) plus the whole steps since.
  static int32_t stepAt(double position);
};

}  // namespace game

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/chart/Event.h"

namespace game {

// The four header tags of a StepMania file the game uses, as their raw
// texts, and the tempo changes they make. Building a header replaces the
// shared tempo segments with the file's tempo list.
class SMHeader {
 public:
  explicit SMHeader(std::vector<std::string> headerData);

  std::vector<std::string> _header;
  std::string TITLE;
  std::string MUSIC;   // blanks replaced by "_"
  std::string OFFSET;  // seconds; StepMania's offset is minus the time of beat 0
  std::string BPMS;    // "beat=bpm" entries separated by ","
  std::vector<Event> changeEvents;
  // Why the header's numbers cannot be played (a tempo or the offset out of
  // the chart limits, tempos out of beat order); none when they can. A
  // header with a problem builds no tempo segments.
  std::optional<std::string> problem;

  // Stores one "#NAME:value" tag when it is one of the four.
  void readHeaderLine(const std::string& line);
  // The tempo in force at a beat; with rebuildTimings, instead rebuilds the
  // tempo segments and changeEvents from BPMS and OFFSET and answers 0.
  double getBPM(double beat, bool rebuildTimings = false);
};

}  // namespace game

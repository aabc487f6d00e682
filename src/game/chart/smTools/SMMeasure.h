#pragma once

#include <string>
#include <vector>

#include "game/chart/smTools/SMNote.h"

namespace game {

// One measure of a StepMania chart: its rows, as read (the list always ends
// with one empty row), and every character of them as a note.
class SMMeasure {
 public:
  explicit SMMeasure(std::vector<std::string> measure);

  std::vector<SMNote> notes;
  std::vector<std::string> _measure;
};

}  // namespace game

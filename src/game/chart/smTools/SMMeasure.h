#pragma once

#include <string>
#include <vector>

#include "game/chart/smTools/SMNote.h"

namespace game {

// One measure of a StepMania chart: its rows, as read (the list always ends
// with one empty row).
class SMMeasure {
 public:
  explicit SMMeasure(std::vector<std::string> measure);

  // Every character of the rows as a note, made when asked: kept for every
  // measure they would take some forty bytes per character of the file.
  std::vector<SMNote> notes() const;
  std::vector<std::string> _measure;
};

}  // namespace game

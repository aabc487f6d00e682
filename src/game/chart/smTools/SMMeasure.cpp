/*
 * Splits a measure's stored rows into one-character notes, whose lane restarts at 0 with each row;
 * empty rows add none.
 */
#include "game/chart/smTools/SMMeasure.h"

namespace game {

SMMeasure::SMMeasure(std::vector<std::string> measure) : _measure(std::move(measure)) {}

std::vector<SMNote> SMMeasure::notes() const {
  std::vector<SMNote> notes;
  for (const std::string& row : _measure)
    for (size_t i = 0; i < row.size(); ++i) notes.emplace_back(std::string(1, row[i]), static_cast<int32_t>(i));
  return notes;
}

}  // namespace game

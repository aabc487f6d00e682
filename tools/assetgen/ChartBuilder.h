#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TempoMap.h"

namespace assetgen {

struct ChartNote {
  double ms;
  int lane;  // 0-7 as written in the chart
  double sustainMs;
  double beat;
  int type;  // 0 plain, 2 the note that must not be hit
};

// Charts of one song entry: the same deterministic pattern at every
// difficulty, on the song's tempo map, so the audio and the notes agree.
class ChartBuilder {
 public:
  explicit ChartBuilder(const nlohmann::json& song);

  const TempoMap& tempo() const { return tempo_; }
  int sections() const { return sections_; }
  // End of the last section, which is where both audio tracks end.
  double lengthMs() const { return tempo_.msAtBeat(4.0 * sections_); }

  // Notes of every section, in time order within each.
  std::vector<std::vector<ChartNote>> notes(const std::string& difficulty) const;
  nlohmann::ordered_json chart(const std::string& difficulty) const;

 private:
  nlohmann::ordered_json events() const;

  nlohmann::json song_;
  int sections_;
  TempoMap tempo_;
};

}  // namespace assetgen

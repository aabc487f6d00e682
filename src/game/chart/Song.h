#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "game/chart/SongData.h"
#include "platform/assets/Input.h"

namespace game {

// A chart text that cannot become a song record.
class ChartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads charts into song records and brings older charts to the current form.
class Song {
 public:
  Song() = delete;

  // The chart version the conversion writes.
  static inline const std::string latestChart = "BQE1";
  // The longest charts are a few megabytes of text; one past this is no
  // chart and would only take memory.
  static constexpr size_t MAX_CHART_BYTES = kit::inputBytes(kit::Input::Chart);

  // The chart "data/<folder>/<file>.json" of the asset tree, the folder named
  // as songs name their folders (Paths::songFolder), the file lower-cased. A missing or broken chart gives a null
  // record and one logged line (and `error`, when given, says why).
  static SongData loadFromJson(const std::string& jsonInput, const std::string& folder,
                               std::string* error = nullptr);
  // A chart from its text (converted StepMania charts, the editor); null
  // record and one logged line when the text is no chart.
  // `source` names the text in the log line.
  static SongData loadFromJsonRAW(const std::string& rawJson, std::string* error = nullptr,
                                  const std::string& source = "text");
  // The common last step of both: parses the text and takes its "song"
  // record. Throws ChartError when the text is not JSON or holds no record.
  static SongData parseJSONshit(std::string_view rawJson);

  // Holds every number of a record read from `source` to the chart limits
  // (ChartLimits.h). A song-wide number outside them (the tempo, the scroll
  // speed, a section's length or tempo, a tempo change, a count) refuses the
  // record: a null record, one logged line naming the source, the field and
  // the value (and `error`, when given). A note's number outside them drops
  // that note, with one line for all a record drops.
  static SongData checkNumbers(SongData song, const std::string& source, std::string* error = nullptr);

  // Why one note of a record cannot be played (its time, lane or hold
  // length out of the chart limits), or none: checkNumbers leaves such a
  // note out. `where` says where the note is, for the line.
  static std::optional<std::string> noteProblem(const kit::Value& note, const std::string& where = "");

  // Brings a record to the current chart form in place and rebuilds the
  // shared tempo segments from its events; returns the same record.
  static SongData conversionChecks(SongData song);

  // Drops whatever follows the last "}" (a stray NUL or text after the
  // object); no "}" at all leaves nothing.
  static std::string cutAfterLastBrace(const std::string& text);
};

}  // namespace game

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

// One key press of a replay's analysis.
struct Ana {
  double hitTime = 0;               // song position when the key went down, ms
  std::vector<double> nearestNote;  // [time, lane, sustain] of the note hit; empty when none
  bool hit = false;
  std::string hitJudge = "miss";
  int32_t key = 0;  // lane of the key

  Ana() = default;
  Ana(double hitTime, std::vector<double> nearestNote, bool hit, std::string hitJudge, int32_t key)
      : hitTime(hitTime), nearestNote(std::move(nearestNote)), hit(hit), hitJudge(std::move(hitJudge)), key(key) {}

  bool operator==(const Ana&) const = default;
};

// Every key press of a song.
struct Analysis {
  std::vector<Ana> anaArray;

  bool operator==(const Analysis&) const = default;
};

// The content of a replay file; field order is the file's key order.
struct ReplayData {
  std::string timestamp;  // local "%Y-%m-%d %H:%M:%S"
  double noteSpeed = 1.5;
  std::string replayGameVer;
  // Per judged note: [time, sustain (-1: a piece of a held note), lane, timing
  // difference]; a miss has sustain 0 and minus the safe-zone width.
  std::vector<std::vector<double>> songNotes;
  int32_t sf = 10;  // safe frames
  bool sm = false;  // the chart came from a StepMania file
  Analysis ana;
  bool isDownscroll = false;
  std::string chartPath;  // the converted StepMania chart, else empty
  int32_t songDiff = 1;
  std::string songName = "No Song Found";
  std::vector<std::string> songJudgements;  // one per entry of songNotes

  // The file text: JSON with every member and element on a line of its own,
  // no indentation, keys in field order.
  std::string toText() const;
  // A record from a file's text. A key that is missing or of the wrong kind
  // keeps the value above; nullopt (with `error`) when the text is not a
  // JSON object.
  static std::optional<ReplayData> fromText(const std::string& text, std::string* error = nullptr);

  bool operator==(const ReplayData&) const = default;
};

}  // namespace game

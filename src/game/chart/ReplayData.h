#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "game/chart/ChartLimits.h"

namespace game {

// What a replay may hold, from what the play screen records: a replay is
// shared between players, so its reader holds every count and number to
// these and refuses the file past them.
namespace replaylimits {

// Key presses: one every 90 ms for an hour, past any player's pace. The
// play screen records no more than these.
inline constexpr size_t kMaxPresses = 40000;
// Judged entries: every note and hold piece a chart may hold, and a miss for
// every press besides.
inline constexpr size_t kMaxJudged = chartlimits::kMaxNotes + chartlimits::kMaxHoldPieces + kMaxPresses;
// Every value of the file: an entry and its judgement hold seven, a press
// ten.
inline constexpr size_t kMaxValues = kMaxJudged * 7 + kMaxPresses * 10 + 100;
// The numbers of an entry and of a press's note. The game uses an entry's
// first four; others wrote one more, which is kept.
inline constexpr size_t kEntryNumbers = 5;
inline constexpr size_t kNearestNumbers = 3;

// A song position: the play screen records presses and misses from the
// countdown (at the slowest tempo 15 s before the first beat) to the end of
// the music; a day lies past any song.
inline constexpr chartlimits::Range kPosition{"song position", -60000, 24 * 60 * 60 * 1000, "ms"};
// An entry's hold: -1 marks a piece of a held note, else the note's length.
inline constexpr chartlimits::Range kEntryHold{"hold length", -1, chartlimits::kHoldLength.high, "ms"};
// How early or late a note was hit: within the hit window (a third of a
// second at the most safe frames), and a minute either way for a song
// played slowed down.
inline constexpr chartlimits::Range kTiming{"timing", -60000, 60000, "ms"};
// The lane of a player's key.
inline constexpr chartlimits::Range kKey{"key", 0, 3, ""};
// The hit window in frames, as the judgement options step it.
inline constexpr chartlimits::Range kSafeFrames{"safe frames", 1, 20, ""};
// Easy, normal, hard and the hidden fourth.
inline constexpr chartlimits::Range kDifficulty{"difficulty", 0, 3, ""};
// The texts: a time stamp, a version, a judgement word are names (the 200
// bytes every name of the game may take); the song's name is kept whole as
// its chart gives it (the file's name is cut from it) and the chart's path
// is a path: both at most a path's length.
inline constexpr size_t kMaxNameBytes = 200;
inline constexpr size_t kMaxPathBytes = 4096;

}  // namespace replaylimits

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

// The content of a replay file.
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
  // no indentation; the header's keys (timestamp, version, song name,
  // difficulty) first, the rest in field order.
  std::string toText() const;
  // A record from a file's text. A key that is missing or of the wrong kind
  // keeps the value above; nullopt (with `error`) when the text is not a
  // JSON object, or holds a count, a number or a text outside
  // replaylimits (the counts checked while the text is read).
  static std::optional<ReplayData> fromText(const std::string& text, std::string* error = nullptr);

  // What the replay menu shows of a replay.
  struct Header {
    std::string timestamp;
    std::string replayGameVer;
    std::string songName = "No Song Found";
    int32_t songDiff = 1;

    bool operator==(const Header&) const = default;
  };
  // The header of a replay file, read from the stream without building the
  // rest: the game writes the header's keys first and the read stops once
  // it has them; a file of another order is read through to its end,
  // keeping nothing but the header. The same ranges as fromText; nullopt
  // (with `error`) when the text is no JSON object or a header field is out
  // of range.
  static std::optional<Header> headerFrom(std::FILE* file, std::string* error = nullptr);

  bool operator==(const ReplayData&) const = default;
};

}  // namespace game

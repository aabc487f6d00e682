#pragma once

#include <cmath>
#include <cstddef>
#include <string>

#include "platform/core/Parse.h"

namespace game {

// The ranges every number a song file brings must lie in, in one place.
// The readers (the chart reader, the StepMania header) refuse what lies
// outside; the play screen relies on them to keep its counts, memory and
// clock bounded. Each range is wide enough for every real chart and stops
// where a value can only be damage or would stall the song.
namespace chartlimits {

struct Range {
  const char* field;
  double low, high;  // both allowed
  const char* unit;

  bool holds(double value) const { return std::isfinite(value) && value >= low && value <= high; }
  // "a number from 20 to 1000 bpm", as log lines name the range.
  std::string text() const {
    return "a number from " + kit::numberText(low) + " to " + kit::numberText(high) + (*unit ? " " : "") + unit;
  }
};

// Beats per minute, of the chart, of each tempo change and of each #BPMS
// entry. Real songs lie between 60 and 300; 20 still lets a half-time
// section through, and keeps the countdown (five beats) under 15 s. Past
// 1000 a step is shorter than a frame at 60 Hz and no player can read it.
inline constexpr Range kTempo{"tempo", 20, 1000, "bpm"};

// The scroll speed of a chart: real charts use 1 to 4; under 0.1 the notes
// crawl and seem stuck, over 10 they cross the screen in one frame.
inline constexpr Range kScrollSpeed{"scroll speed", 0.1, 10, ""};

// A note's time in the chart. Real notes lie in the song, at most some
// minutes long; an hour bounds the longest medley. A note a little before
// the music's start is played at its start, as older charts hold some.
inline constexpr Range kNoteTime{"note time", -10000, 60 * 60 * 1000, "ms"};

// A hold's length: the longest real holds last a few bars (a bar at 60 bpm
// is 4 s); a minute is far past them. A negative length is damage.
inline constexpr Range kHoldLength{"hold length", 0, 60 * 1000, "ms"};

// A note's lane: 0-3 one side, 4-7 the other, and 8-15 the same eight for
// the notes of the other type (the chart editor places them with Alt).
// Whole numbers only.
inline constexpr Range kLane{"lane", 0, 15, ""};

// A section's length in steps: charts use 16 (one bar), some 4 to 32; the
// chart editor offers no more than 64.
inline constexpr Range kSectionSteps{"section length", 1, 64, "steps"};

// Where a tempo change sits: a beat of the song. An hour at the fastest
// tempo is 60000 beats.
inline constexpr Range kChangeBeat{"tempo change beat", 0, 60000, "beats"};

// An offset moves a chart's notes against its music: a song folder's offset
// file ("-7.5.offset") and a StepMania file's #OFFSET (in seconds there,
// minus the time of beat 0) are held to this one range, in ms. Real ones are
// under a second either way. It ends where the notes' lead-in ends
// (kNoteTime's earliest): an offset at its limit moves a note at the music's
// start to the earliest time a note may have, and the notes after it by as
// much, so that a chart within its ranges still plays whatever offset it is
// given within this one.
inline constexpr Range kOffset{"offset", kNoteTime.low, -kNoteTime.low, "ms"};

// Whole-chart counts, which bound a chart's memory on the play screen
// (some 2.6 kB a note or hold piece: 80 MB at both bounds). A hard chart
// of a three-minute song holds 1000 to 3000 notes; the densest marathons
// some 10000.
inline constexpr size_t kMaxNotes = 10000;
// The hold pieces the play screen makes for a chart (one per step a hold
// lasts); a long chart's holds make a few thousand.
inline constexpr size_t kMaxHoldPieces = 20000;
// Sections: an hour at 240 bpm is 3600 bars.
inline constexpr size_t kMaxSections = 20000;
// Events of a chart and tempo entries of a StepMania file: real ones
// hold tens, gimmick charts some hundreds. The play screen walks the
// events every frame.
inline constexpr size_t kMaxTempoChanges = 5000;
inline constexpr size_t kMaxEvents = 5000;

// Every value of a chart's text (numbers, texts, lists, records), counted
// while it is read: a section holds some ten, a note or an event six. The
// bound gives each count above room for twice that, and stops a file of
// millions of tiny values (a few bytes each on disk, a hundred in memory)
// before it is built.
inline constexpr size_t kMaxChartValues = kMaxSections * 16 + kMaxNotes * 8 + kMaxEvents * 8 + 1000;

// Whether a number is a whole one (a lane, a step count).
inline bool whole(double value) { return std::isfinite(value) && value == std::floor(value); }

}  // namespace chartlimits

}  // namespace game

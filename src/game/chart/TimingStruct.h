#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace game {

struct Event;

// One stretch of constant tempo, and (statics) the one ordered segment list of
// the chart in use with the conversions between song time and beats.
// Segments are shared: whoever holds one may keep reading it while the list
// stays in use, and the list builder closes the previous segment in place.
struct TimingStruct {
  double bpm = 0;
  double startBeat = 0;
  int32_t startStep = 0;
  double endBeat = std::numeric_limits<double>::infinity();
  double startTime = 0;  // seconds
  double length = std::numeric_limits<double>::infinity();  // seconds

  TimingStruct(double startBeat, double bpm, double endBeat, double offset);

  static std::vector<std::shared_ptr<TimingStruct>> AllTimings;
  // Counts the changes made through the operations below, so that an index
  // built over the list knows when to build again.
  static uint64_t changes() { return changes_; }

  static void clearTimings();
  // An end beat of exactly -1 stands for "open-ended"; any other value,
  // negative or not, is stored as given.
  static void addTiming(double startBeat, double bpm, double endBeat, double offset);
  // Appends an open-ended segment and closes the one before it, so that the
  // two touch in beats and in time; the new one then starts where the
  // previous ends and `offset` only counts for the first segment.
  static void appendSegment(double startBeat, double bpm, double offset);
  // Clears the list and builds it from the "BPM Change" events, in list order.
  static void rebuildFromEvents(const std::vector<Event>& events);

  // Time lookups use [start, end): on a boundary the later segment matches.
  static std::shared_ptr<TimingStruct> getTimingAtTimestamp(double ms);
  // Beat lookups use [startBeat, endBeat]: on a boundary the earlier matches.
  static std::shared_ptr<TimingStruct> getTimingAtBeat(double beat);
  // -1 when no segment holds the time.
  static double getBeatFromTime(double ms);
  // -1000 when no segment holds the beat.
  static double getTimeFromBeat(double beat);

 private:
  static inline uint64_t changes_ = 0;
};

// The first of a list of spans of numbers that holds a number, in
// logarithmic time, however the spans lie (they may overlap, nest or come
// in any order). Built once for a list that does not change.
class FirstSpanIndex {
 public:
  struct Span {
    double low, high;
    bool highIncluded;  // [low, high] or [low, high)
  };
  explicit FirstSpanIndex(const std::vector<Span>& spans);
  // The index in the list of the first span that holds `x`; -1 for none.
  int64_t first(double x) const;

 private:
  // The sorted distinct ends cut the number line into slots: each end, and
  // the open stretch between two ends (and before the first, after the
  // last). A tree over the slots keeps, at each node, the first span that
  // covers all of its slots.
  std::vector<double> ends_;
  std::vector<int64_t> tree_;
  size_t slots_ = 0;
  size_t slotOf(double x) const;
  void cover(size_t node, size_t from, size_t to, size_t a, size_t b, int64_t span);
};

// The lookups of TimingStruct over the list as it is when made, for many
// lookups in a row while the list does not change (a whole chart's notes,
// each frame of a song). Same answers, each in logarithmic time: a binary
// search when the segments follow one another, as every list built from a
// chart in order does, else an index of the segments' spans.
class TimingLookup {
 public:
  TimingLookup();
  std::shared_ptr<TimingStruct> atBeat(double beat) const;
  std::shared_ptr<TimingStruct> atTimestamp(double ms) const;
  // -1 when no segment holds the time.
  double beatFromTime(double ms) const;
  // -1000 when no segment holds the beat.
  double timeFromBeat(double beat) const;
  // Whether beat lookups take logarithmic time: the segments follow one
  // another in beats.
  bool beatsInOrder() const { return beatsInOrder_; }

 private:
  bool beatsInOrder_ = true, timesInOrder_ = true;
  // Made only for a list out of order.
  std::shared_ptr<const FirstSpanIndex> beats_, times_;
};

}  // namespace game

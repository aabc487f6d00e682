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
};

// The lookups of TimingStruct over the list as it is when made, for many
// lookups in a row while the list does not change (a whole chart's notes).
// Same answers; when the segments follow one another, as every list built
// from a chart in order does, each takes logarithmic time instead of linear.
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
};

}  // namespace game

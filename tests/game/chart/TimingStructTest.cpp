/*
 * Checks the tempo segments in the shared list TimingStruct::AllTimings. The list is filled by
 * addTiming or rebuildFromEvents, and then beats and times are converted into each other through
 * it. Segments store start and length in seconds, while the lookups take and return milliseconds.
 * TimingLookup is made after the list is built and must give the same answers as the static
 * lookups.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ChartFixture.h"
#include "game/chart/Event.h"
#include "game/chart/TimingStruct.h"

namespace game::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

class TimingStructTest : public ChartFixture {};

TEST_F(TimingStructTest, EmptyListAnswersNothing) {
  EXPECT_EQ(TimingStruct::getTimingAtTimestamp(0), nullptr);
  EXPECT_EQ(TimingStruct::getTimingAtBeat(0), nullptr);
  // With no segment to answer, the result is -1 for a beat and -1000 for a time. Callers have to
  // test for these values before they use the result.
  EXPECT_EQ(TimingStruct::getBeatFromTime(1000), -1);
  EXPECT_EQ(TimingStruct::getTimeFromBeat(4), -1000);
}

TEST_F(TimingStructTest, AddTimingTakesOnlyMinusOneAsOpenEnded) {
  // The arguments are start beat, tempo, end beat and start time in seconds. An end beat of -1
  // turns into infinity, while -2 is stored as it is.
  TimingStruct::addTiming(0, 120, -1, 0);
  TimingStruct::addTiming(4, 120, -2, 1.5);
  TimingStruct::addTiming(8, 120, 12, 0);
  EXPECT_EQ(TimingStruct::AllTimings[0]->endBeat, kInf);
  EXPECT_EQ(TimingStruct::AllTimings[1]->endBeat, -2);
  EXPECT_EQ(TimingStruct::AllTimings[1]->startTime, 1.5);
  EXPECT_EQ(TimingStruct::AllTimings[2]->endBeat, 12);
  for (const auto& t : TimingStruct::AllTimings) {
    // addTiming works out neither steps nor length, not even for the closed segment from beat 8 to
    // 12; rebuildFromEvents is what fills them in.
    EXPECT_EQ(t->startStep, 0);
    EXPECT_EQ(t->length, kInf);
  }
}

TEST_F(TimingStructTest, BuiltSegmentsTouchInBeatsStepsAndTime) {
  TimingStruct::rebuildFromEvents({Event("Init BPM", 0, 120, "BPM Change"), Event("speed", 2, 3, "Scroll Speed Change"),
                                   Event("x", 16, 240, "BPM Change"), Event("y", 24, 60, "BPM Change")});
  // Four events give three segments, since the scroll speed change is no tempo.
  ASSERT_EQ(TimingStruct::AllTimings.size(), 3u);
  const TimingStruct& a = *TimingStruct::AllTimings[0];
  const TimingStruct& b = *TimingStruct::AllTimings[1];
  const TimingStruct& c = *TimingStruct::AllTimings[2];
  // 16 beats at 120 bpm take 8 seconds and, at four steps per beat, 64 steps. The next 8 beats at
  // 240 take 2 seconds and 32 steps, so the last segment starts at 10 seconds and step 96.
  EXPECT_EQ(a.endBeat, 16);
  EXPECT_EQ(a.length, 8);
  EXPECT_EQ(b.startTime, 8);
  EXPECT_EQ(b.startStep, 64);
  EXPECT_EQ(b.endBeat, 24);
  EXPECT_EQ(b.length, 2);
  EXPECT_EQ(c.startTime, 10);
  EXPECT_EQ(c.startStep, 96);
  EXPECT_EQ(c.endBeat, kInf);
  EXPECT_EQ(c.length, kInf);
}

TEST_F(TimingStructTest, TimeLookupsAreHalfOpenAndBeatLookupsClosed) {
  TimingStruct::rebuildFromEvents({Event("a", 0, 120, "BPM Change"), Event("b", 16, 240, "BPM Change")});
  const auto first = TimingStruct::AllTimings[0];
  const auto second = TimingStruct::AllTimings[1];
  struct Case {
    double ms;
    std::shared_ptr<TimingStruct> segment;
    double beat;
  };
  // The moment 8000 ms belongs to the segment that starts there. After it a beat lasts 250 ms, so
  // 9000 ms is beat 16 + 4 = 20.
  for (const Case& c : {Case{-1, nullptr, -1}, Case{0, first, 0}, Case{1500, first, 3}, Case{7999, first, 15.998},
                        Case{8000, second, 16}, Case{9000, second, 20}}) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(TimingStruct::getTimingAtTimestamp(c.ms), c.segment);
    EXPECT_NEAR(TimingStruct::getBeatFromTime(c.ms), c.beat, 1e-9);
  }
  struct BeatCase {
    double beat;
    std::shared_ptr<TimingStruct> segment;
    double ms;
  };
  // Beat 16 is the end of one segment and the start of the next, and the earlier one answers. Both
  // would give 8000 ms. Beat 1000 is 8000 + 984 * 250 = 254000 ms.
  for (const BeatCase& c : {BeatCase{-0.5, nullptr, -1000}, BeatCase{3, first, 1500}, BeatCase{16, first, 8000},
                            BeatCase{16.5, second, 8125}, BeatCase{1000, second, 254000}}) {
    SCOPED_TRACE(c.beat);
    EXPECT_EQ(TimingStruct::getTimingAtBeat(c.beat), c.segment);
    EXPECT_DOUBLE_EQ(TimingStruct::getTimeFromBeat(c.beat), c.ms);
  }
}

TEST_F(TimingStructTest, OutOfOrderSegmentsAreNotRepairedAndTheFirstMatchWins) {
  TimingStruct::addTiming(8, 60, -1, 0);
  TimingStruct::addTiming(0, 120, -1, 0);
  // Both segments are open-ended and hold beat 10, so the one added first answers. Beat 4 lies
  // before its start and falls through to the second.
  EXPECT_EQ(TimingStruct::getTimingAtBeat(10)->bpm, 60);
  EXPECT_EQ(TimingStruct::getTimingAtBeat(4)->bpm, 120);
  EXPECT_EQ(TimingStruct::getTimingAtTimestamp(100)->bpm, 60);
}

// The many-lookups form answers as the single lookups do, for lists in
// order, out of order, with a zero or NaN tempo, and on every boundary.
TEST_F(TimingStructTest, LookupAnswersAsTheSingleLookupsDo) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<Event> events;
  };
  // Segments "c" and "d" both start at beat 24, which leaves the first of them without length. The
  // zero and NaN tempos spoil the times of what follows them.
  const std::vector<Case> cases = {
      {"none", {}},
      {"one", {Event("a", 0, 120, "BPM Change")}},
      {"in order", {Event("a", 0, 120, "BPM Change"), Event("b", 16, 240, "BPM Change"), Event("c", 24, 60, "BPM Change"),
                    Event("d", 24, 90, "BPM Change"), Event("e", 40, 200, "BPM Change")}},
      {"late start", {Event("a", 4, 100, "BPM Change"), Event("b", 8, 50, "BPM Change")}},
      {"out of order", {Event("a", 8, 60, "BPM Change"), Event("b", 0, 120, "BPM Change"), Event("c", 12, 30, "BPM Change")}},
      {"zero tempo", {Event("a", 0, 120, "BPM Change"), Event("b", 8, 0, "BPM Change"), Event("c", 12, 60, "BPM Change")}},
      {"NaN tempo", {Event("a", 0, 120, "BPM Change"), Event("b", 8, nan, "BPM Change"), Event("c", 12, 60, "BPM Change")}},
      {"NaN start", {Event("a", 0, 120, "BPM Change"), Event("b", nan, 100, "BPM Change")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimingStruct::rebuildFromEvents(c.events);
    const TimingLookup lookup;
    // Steps of a half are exact in a double, so the loop lands precisely on the segment
    // boundaries.
    for (double beat = -2; beat <= 48; beat += 0.5) {
      SCOPED_TRACE(beat);
      EXPECT_EQ(lookup.atBeat(beat), TimingStruct::getTimingAtBeat(beat));
      const double a = lookup.timeFromBeat(beat), b = TimingStruct::getTimeFromBeat(beat);
      // NaN does not equal itself, so two NaN answers have to be accepted separately.
      EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << a << " " << b;
    }
    for (double ms = -500; ms <= 30000; ms += 125) {
      SCOPED_TRACE(ms);
      EXPECT_EQ(lookup.atTimestamp(ms), TimingStruct::getTimingAtTimestamp(ms));
      const double a = lookup.beatFromTime(ms), b = TimingStruct::getBeatFromTime(ms);
      EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << a << " " << b;
    }
    // The loops reach neither NaN nor infinity, so these are asked on their own.
    EXPECT_EQ(lookup.atBeat(nan), TimingStruct::getTimingAtBeat(nan));
    EXPECT_EQ(lookup.atBeat(kInf), TimingStruct::getTimingAtBeat(kInf));
    EXPECT_EQ(lookup.atTimestamp(kInf), TimingStruct::getTimingAtTimestamp(kInf));
  }
}

TEST_F(TimingStructTest, ClearingReplacesTheListWhileHeldSegmentsStayReadable) {
  TimingStruct::addTiming(0, 120, -1, 0);
  // A shared pointer, so this segment outlives the list that held it.
  auto held = TimingStruct::getTimingAtBeat(0);
  TimingStruct::clearTimings();
  EXPECT_TRUE(TimingStruct::AllTimings.empty());
  EXPECT_EQ(held->bpm, 120);
}

}  // namespace
}  // namespace game::test

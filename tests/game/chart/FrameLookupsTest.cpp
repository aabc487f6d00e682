#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "ChartFixture.h"
#include "game/chart/Event.h"
#include "game/chart/ScrollChanges.h"
#include "game/chart/SectionLookup.h"
#include "game/chart/TimingStruct.h"

namespace game::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

class FrameLookupsTest : public ChartFixture {};

Event scroll(const char* name, double beat, double value) { return Event(name, beat, value, "Scroll Speed Change"); }

// Each call passes what the song reached since the last: the value of the
// one listed last among them counts, repeats count once, a beat reached
// again passes nothing, and other events and damaged ones never pass.
TEST_F(FrameLookupsTest, ScrollChangesPassOnceInBeatOrderAndTheLastListedOfAFrameCounts) {
  const ScrollChanges changes({
      scroll("a", 8, 2),                          // 0
      Event("tempo", 2, 150, "BPM Change"),       // not a scroll change
      scroll("b", 4, 3),                          // 2
      scroll("c", 4, 0.5),                        // 3: listed after b at the same beat
      scroll("b", 4, 3),                          // an exact repeat of b
      scroll("d", 6, 0),                          // 0: no change, but passed
      scroll("e", kNaN, 5), scroll("f", 10, kInf),  // never passed
      scroll("g", 12, 4),
  });
  EXPECT_EQ(changes.count(), 5u);
  ScrollChanges run = changes;
  struct Step {
    double beat;
    std::optional<double> value;
    size_t passed;
  };
  const Step steps[] = {
      {0, std::nullopt, 0}, {3.999, std::nullopt, 0}, {4, 0.5, 2},  {4, std::nullopt, 2},
      {5, std::nullopt, 2}, {6, 0, 3},                {2, std::nullopt, 3},  // back in time: nothing
      {20, 4, 5},           {kInf, std::nullopt, 5},  {kNaN, std::nullopt, 5},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "beat " << s.beat);
    EXPECT_EQ(run.passTo(s.beat), s.value);
    EXPECT_EQ(run.passed(), s.passed);
  }
  // Everything at once: the one listed last of all.
  ScrollChanges atOnce = changes;
  EXPECT_EQ(atOnce.passTo(100), 4);
  // 5000 changes at distinct beats pass one a step; at one beat, at once.
  std::vector<Event> spread, together;
  for (int i = 0; i < 5000; ++i) {
    spread.push_back(scroll("s", 1 + i * 0.25, i % 2 ? 0.5 : 2));
    together.push_back(scroll(("t" + std::to_string(i)).c_str(), 8, i == 4999 ? 3 : 2));
  }
  ScrollChanges many(spread), one(together);
  double speed = 1;
  for (int i = 0; i < 5000; ++i) {
    auto v = many.passTo(1 + i * 0.25);
    ASSERT_TRUE(v) << i;
    speed *= *v;
  }
  EXPECT_EQ(speed, 1);
  EXPECT_EQ(one.passTo(7.9), std::nullopt);
  EXPECT_EQ(one.passTo(8), 3);
  EXPECT_EQ(one.passed(), 5000u);
}

// The first span of a list holding a number, found through the index, is
// the one a walk of the list finds, however the spans overlap or lie, at
// each end of each span and between them.
TEST_F(FrameLookupsTest, TheFirstSpanFoundIsTheOneAWalkFinds) {
  std::mt19937 rng(53);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const int count = round < 5 ? round : 1 + round * 7;
    std::vector<FirstSpanIndex::Span> spans;
    std::uniform_int_distribution<int> at(-5, 40);
    for (int i = 0; i < count; ++i) {
      const double low = at(rng), high = i % 11 == 5 ? kInf : i % 13 == 7 ? kNaN : low + at(rng) % 9;
      spans.push_back({low, high, i % 2 == 0});
    }
    const FirstSpanIndex index(spans);
    auto walk = [&](double x) -> int64_t {
      for (size_t i = 0; i < spans.size(); ++i) {
        const auto& s = spans[i];
        if (x >= s.low && (s.highIncluded ? x <= s.high : x < s.high)) return static_cast<int64_t>(i);
      }
      return -1;
    };
    for (double x = -7; x <= 50; x += 0.25) ASSERT_EQ(index.first(x), walk(x)) << x;
    for (double x : {kInf, -kInf, kNaN}) EXPECT_EQ(index.first(x), walk(x)) << x;
  }
}

// A list of segments out of order (a chart's tempo changes listed after
// those of its sections): the lookups still answer as the walks do.
TEST_F(FrameLookupsTest, SegmentsOutOfOrderAreLookedUpAsTheWalkFindsThem) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> beat(0, 200), tempo(20, 1000);
  std::vector<Event> events;
  for (int i = 0; i < 300; ++i) events.emplace_back("e", std::floor(beat(rng)), std::floor(tempo(rng)), "BPM Change");
  TimingStruct::rebuildFromEvents(events);
  const TimingLookup lookup;
  ASSERT_FALSE(lookup.beatsInOrder());
  for (double b = -1; b <= 210; b += 0.5) ASSERT_EQ(lookup.atBeat(b), TimingStruct::getTimingAtBeat(b)) << b;
  for (const auto& t : TimingStruct::AllTimings)
    for (double ms : {t->startTime * 1000, (t->startTime + t->length) * 1000, t->startTime * 1000 + 1})
      ASSERT_EQ(lookup.atTimestamp(ms), TimingStruct::getTimingAtTimestamp(ms)) << ms;
}

// The section of a time, as the play screen looks it up each frame: the
// first section whose span (its times taken to their beats and back) holds
// it, found again after the segments or the section times change.
TEST_F(FrameLookupsTest, TheSectionOfATimeFollowsTheSegmentsAndTheSectionTimes) {
  auto song = SongData::create();
  for (int i = 0; i < 6; ++i) song.addSection(SectionData::create(120, i % 2 == 0));
  TimingStruct::rebuildFromEvents({Event("a", 0, 120, "BPM Change"), Event("b", 8, 60, "BPM Change")});
  ASSERT_TRUE(song.updateSectionTimes());
  SectionLookup lookup;
  auto walk = [&](double ms) -> std::optional<double> {
    for (const SectionData& s : song.sections()) {
      const double start = TimingStruct::getTimeFromBeat(TimingStruct::getBeatFromTime(s.startTime()));
      const double end = TimingStruct::getTimeFromBeat(TimingStruct::getBeatFromTime(s.endTime()));
      if (ms >= start && ms < end) return s.startTime();
    }
    return std::nullopt;
  };
  auto found = [&](double ms) -> std::optional<double> {
    auto s = lookup.at(song, ms);
    return s ? std::optional<double>(s->startTime()) : std::nullopt;
  };
  auto same = [&](const char* what) {
    SCOPED_TRACE(what);
    for (double ms = -1000; ms <= 30000; ms += 250) ASSERT_EQ(found(ms), walk(ms)) << ms;
    EXPECT_EQ(found(kNaN), std::nullopt);
    EXPECT_EQ(found(kInf), walk(kInf));
  };
  same("as timed");
  EXPECT_EQ(found(2500), 2000);
  EXPECT_EQ(lookup.sections(song).size(), 6u);

  TimingStruct::rebuildFromEvents({Event("a", 0, 240, "BPM Change")});
  ASSERT_TRUE(song.updateSectionTimes());
  same("a new tempo");
  EXPECT_EQ(found(2500), 2000);

  // Sections past the segments keep the times they had, out of order.
  TimingStruct::clearTimings();
  TimingStruct::addTiming(0, 120, 6, 0);
  song.sections()[4].set("startTime", 50);
  EXPECT_FALSE(song.updateSectionTimes());
  same("partly timed");
  song.addSection(SectionData::create(120, true));
  same("a section more");
  EXPECT_EQ(lookup.sections(song).size(), 7u);
}

}  // namespace
}  // namespace game::test

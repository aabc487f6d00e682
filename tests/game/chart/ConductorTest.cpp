/*
 * Checks the timing values Conductor keeps in static members: the hit window from the saved frame
 * count, beat and step lengths from a tempo, the list of tempo changes from a chart's sections,
 * and the step at a time. Since these values are shared, each test sets the ones it depends on
 * before reading them. One test also compares the change list with the segments in TimingStruct,
 * which come from the chart's events.
 */
#include <gtest/gtest.h>

#include "ChartFixture.h"
#include "game/chart/Conductor.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"

namespace game::test {
namespace {

class ConductorTest : public ChartFixture {};

TEST_F(ConductorTest, SafeFramesGiveTheWidestHitWindowAndItsScale) {
  struct Case {
    kit::Value frames;
    int32_t safeFrames;
    double safeZoneOffset;
  };
  // The offsets are the whole milliseconds of frames x 1000 / 60: 10 frames give 166.67, kept as
  // 166, and 20 give 333.33, kept as 333.
  const Case cases[] = {
      {10, 10, 166},      {20, 20, 333}, {1, 1, 16},   {5, 5, 83},
      {12.0, 12, 200},    // a whole Float is a frame count
      // Anything else is no frame count: the default, 10.
      {12.7, 10, 166},    {21, 10, 166}, {0, 10, 166}, {true, 10, 166}, {"15", 10, 166},
      {kit::Value(), 0, 0},  // not filled in yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames.asString());
    // The option has to be saved first, because recalculateTimings takes the frame count from
    // there.
    save().set("frames", c.frames);
    Conductor::recalculateTimings();
    EXPECT_EQ(Conductor::safeFrames, c.safeFrames);
    EXPECT_EQ(Conductor::safeZoneOffset, c.safeZoneOffset);
    // The scale follows the cut offset and not the frame count, so 20 frames give 333 / 166, about
    // 2.006, rather than 2.
    EXPECT_DOUBLE_EQ(Conductor::timeScale, c.safeZoneOffset / 166);
  }
}

TEST_F(ConductorTest, ChangeBpmSetsBeatAndStepLengths) {
  struct Case {
    double bpm, crochet, stepCrochet;
  };
  // A beat lasts 60000 / bpm ms and a step a quarter of it: at 240 bpm that is 250 and 62.5.
  for (const Case& c : {Case{100, 600, 150}, Case{150, 400, 100}, Case{120, 500, 125}, Case{240, 250, 62.5}}) {
    Conductor::changeBPM(c.bpm, false);
    EXPECT_EQ(Conductor::bpm, c.bpm);
    EXPECT_DOUBLE_EQ(Conductor::crochet, c.crochet);
    EXPECT_DOUBLE_EQ(Conductor::stepCrochet, c.stepCrochet);
  }
}

// Wraps a list of sections in a song at 120 bpm, so time runs at 125 ms a step until the first
// change.
SongData sections(const char* sectionsJson) {
  return Song::parseJSONshit(std::string(R"({"song": {"bpm": 120, "notes": )") + sectionsJson + "}}");
}

TEST_F(ConductorTest, MapsOnlyRealTempoChangesTimedAtTheirOwnTempo) {
  // The first two sections take 32 x 125 = 4000 ms. The fourth repeats 240 and so adds no entry. A
  // changeBPM of 1 counts like true, and the last two entries share step 80 because no steps lie
  // between them.
  SongData song = sections(R"([
    {"lengthInSteps": 16}, {"lengthInSteps": 16},
    {"lengthInSteps": 16, "changeBPM": true, "bpm": 240},
    {"lengthInSteps": 16, "changeBPM": true, "bpm": 240},
    {"lengthInSteps": 16, "changeBPM": true, "bpm": 60},
    {"changeBPM": true, "bpm": 120},
    {"lengthInSteps": 16, "changeBPM": 1, "bpm": 90}])");
  Conductor::mapBPMChanges(song);
  // Sections 3 and 4 at 240 take 1 s each, section 5 at 60 takes 4 s; the
  // section without a length adds nothing.
  const std::vector<BpmChangeEntry> expected = {
      {32, 4000, 240}, {64, 6000, 60}, {80, 10000, 120}, {80, 10000, 90}};
  EXPECT_EQ(Conductor::bpmChangeMap, expected);
}

TEST_F(ConductorTest, MappingReplacesTheListSoEarlierCopiesKeepTheirEntries) {
  Conductor::mapBPMChanges(sections(R"([{"lengthInSteps": 16}, {"lengthInSteps": 16, "changeBPM": true, "bpm": 60}])"));
  const std::vector<BpmChangeEntry> before = Conductor::bpmChangeMap;
  // A chart without changes must empty the list, which shows that mapping starts afresh and
  // doesn't append.
  Conductor::mapBPMChanges(sections(R"([{"lengthInSteps": 16}])"));
  EXPECT_TRUE(Conductor::bpmChangeMap.empty());
  EXPECT_EQ(before.size(), 1u);
}

TEST_F(ConductorTest, ChangeMapAndTempoSegmentsAgreeOnSixteenStepSections) {
  // The changes fall at step 16, after 2000 ms, and at step 48, after 32 more steps of 83.33 ms,
  // near 4666.67 ms.
  SongData song = sections(R"([{"lengthInSteps": 16}, {"lengthInSteps": 16, "changeBPM": true, "bpm": 180},
    {"lengthInSteps": 16}, {"lengthInSteps": 16, "changeBPM": true, "bpm": 90}, {"lengthInSteps": 16}])");
  Conductor::mapBPMChanges(song);
  // The second conversion builds segments from the events the first one made.
  Song::conversionChecks(Song::conversionChecks(song));
  ASSERT_EQ(Conductor::bpmChangeMap.size(), 2u);
  ASSERT_EQ(TimingStruct::AllTimings.size(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    const BpmChangeEntry& change = Conductor::bpmChangeMap[i];
    // Segment 0 holds the starting tempo, which the change list leaves out, so change i pairs with
    // segment i + 1.
    const TimingStruct& segment = *TimingStruct::AllTimings[i + 1];
    EXPECT_EQ(change.stepTime, segment.startStep);
    // Segments keep seconds and changes keep milliseconds.
    EXPECT_DOUBLE_EQ(change.songTime, segment.startTime * 1000);
    EXPECT_EQ(change.bpm, segment.bpm);
  }
}

TEST_F(ConductorTest, StepByTheChangeMapCountsFromTheLastChange) {
  // One change at step 32, which is 4000 ms at 120 bpm. Just before it, 3999 / 125 is cut to 31;
  // 125 ms after it, two steps of 62.5 ms give 34.
  Conductor::bpmChangeMap = {{32, 4000, 240}};
  Conductor::changeBPM(120);  // step 125 ms
  EXPECT_EQ(Conductor::stepAt(0), 0);
  EXPECT_EQ(Conductor::stepAt(3999), 31);
  Conductor::changeBPM(240);  // step 62.5 ms
  EXPECT_EQ(Conductor::stepAt(4000), 32);
  EXPECT_EQ(Conductor::stepAt(4125), 34);
}

}  // namespace
}  // namespace game::test

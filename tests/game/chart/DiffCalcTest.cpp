#include <gtest/gtest.h>

#include "ChartFixture.h"
#include "game/chart/DiffCalc.h"
#include "game/chart/Song.h"

namespace game::test {
namespace {

SongData chart(const std::string& sections) { return Song::parseJSONshit(R"({"song": {"notes": )" + sections + "}}"); }

// Notes every `gap` ms for `count` notes, cycling through the player's lanes.
SongData stream(double gap, int count) {
  std::string notes;
  for (int i = 0; i < count; ++i)
    notes += (i ? "," : "") + std::string("[") + std::to_string(i * gap) + "," + std::to_string(i % 4) + ",0]";
  return chart(R"([{"mustHitSection": true, "sectionNotes": [)" + notes + "]}]");
}

TEST(DiffCalc, TwoNotesASecondApart) {
  // One rated window holding the first note: density 1.6 x 5.4, no finger
  // speed, rating 8 / 13 x 5.4; four two-point smoothings spread it as
  // 1, 4, 6, 4 sixteenths; the skill whose expected points reach 0.93 lies
  // near 0.1955 and the search ends at 0.2014.
  for (const char* sections : {R"([{"mustHitSection": true, "sectionNotes": [[0, 0, 0], [1000, 0, 0]]}])",
                               R"([{"mustHitSection": false, "sectionNotes": [[0, 4, 0], [1000, 4, 0]]}])"}) {
    SCOPED_TRACE(sections);
    EXPECT_DOUBLE_EQ(DiffCalc::CalculateDiff(chart(sections)), 0.2);
    const double r = 8.0 / 13 * 5.4;
    const std::vector<double> expected = {r / 16, r / 4, r * 3 / 8, r / 4};
    ASSERT_EQ(DiffCalc::lastDiffHandOne.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(DiffCalc::lastDiffHandOne[i], expected[i], 1e-12);
    EXPECT_EQ(DiffCalc::lastDiffHandTwo, std::vector<double>(4, 0.0));
  }
}

TEST(DiffCalc, ChartsWithoutPlayerNotesRateZero) {
  EXPECT_EQ(DiffCalc::CalculateDiff(chart("[]")), 0);
  EXPECT_EQ(DiffCalc::CalculateDiff(Song::parseJSONshit(R"({"song": {}})")), 0);
  // Only the opponent's lanes: 4-7 where the player leads, 0-3 elsewhere.
  EXPECT_EQ(DiffCalc::CalculateDiff(chart(R"([{"mustHitSection": true, "sectionNotes": [[0, 4, 0], [900, 7, 0]]},
      {"mustHitSection": false, "sectionNotes": [[2000, 0, 0], [2500, 3, 0]]}, {"sectionNotes": []}])")), 0);
}

TEST(DiffCalc, NoCompleteWindowSinksToTheSearchFloor) {
  EXPECT_DOUBLE_EQ(DiffCalc::CalculateDiff(chart(R"([{"mustHitSection": true,
      "sectionNotes": [[100, 0, 0], [150, 1, 0], [340, 2, 0]]}])")), 0.01);
}

TEST(DiffCalc, TargetAccuracyIsCappedAndLowersTheSkillWhenLower) {
  SongData song = stream(150, 64);
  const double at93 = DiffCalc::CalculateDiff(song, 0.93);
  EXPECT_EQ(DiffCalc::CalculateDiff(song, 0.99), DiffCalc::CalculateDiff(song, 0.965));
  EXPECT_GT(DiffCalc::CalculateDiff(song, 0.965), at93);
  EXPECT_LT(DiffCalc::CalculateDiff(song, 0.9), at93);
}

TEST(DiffCalc, FasterPlaybackAndDenserChartsRateHigher) {
  SongData song = stream(150, 64);
  const double normal = DiffCalc::CalculateDiff(song);
  EXPECT_GT(normal, 0.01);
  EXPECT_GT(DiffCalc::CalculateDiff(song, 0.93, 1.5), normal);
  EXPECT_GT(DiffCalc::CalculateDiff(stream(75, 128)), normal);
}

TEST(DiffCalc, Helpers) {
  EXPECT_EQ(DiffCalc::findStupid(2.0, {1.0, 2.0, 2.0}), 1);
  EXPECT_EQ(DiffCalc::findStupid(5.0, {1.0}), -1);
  std::vector<double> two = {2, 4, 6};
  DiffCalc::smoothBrainTwo(two);
  EXPECT_EQ(two, (std::vector<double>{1, 3, 5}));
  std::vector<double> three = {3, 6, 9};
  DiffCalc::smoothBrain(three, 0);
  EXPECT_EQ(three, (std::vector<double>{1, 3, 6}));
  // n x 1375 / span of the column's times from the first note on.
  EXPECT_EQ(DiffCalc::fingieCalc({SmallNote(100, 0), SmallNote(200, 0)}, {100, 200, 600}), 2 * 1375 / 500.0);
  EXPECT_EQ(DiffCalc::fingieCalc({}, {1, 2}), 0);
  EXPECT_EQ(DiffCalc::calcuate(2, {1, 4}, {3, 2}), 3 + 2 * std::pow(0.5, 1.2));
}

}  // namespace
}  // namespace game::test

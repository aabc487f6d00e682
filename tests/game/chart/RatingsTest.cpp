/*
 * Pins how a note's time offset becomes a judgement, and how accuracy and a tally of hits and
 * misses become a letter rank and the score line. The judgements are measured against the static
 * Conductor::songPosition, and the texts also depend on saved options, so each test sets the state
 * it relies on before calling Ratings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ChartFixture.h"
#include "game/chart/Conductor.h"
#include "game/chart/Ratings.h"

namespace game::test {
namespace {

class RatingsTest : public ChartFixture {};

TEST_F(RatingsTest, JudgementWindows) {
  struct Case {
    double offset;
    const char* rating;
  };
  // Each window excludes its upper edge: 44.9 is still "sick" and 45 is already "good". Past 135
  // there is no further limit, and a NaN offset gets the worst rating too.
  const Case cases[] = {{0, "sick"},     {44.9, "sick"},  {45, "good"},   {89.9, "good"},
                        {90, "bad"},     {134.9, "bad"},  {135, "shit"},  {165.9, "shit"},
                        {166, "shit"},   {5000, "shit"},  {NAN, "shit"}};
  Conductor::songPosition = 10000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(Ratings::judgeNote(10000 + c.offset), c.rating);  // early
    EXPECT_EQ(Ratings::judgeNote(10000 - c.offset), c.rating);  // late
  }
}

// An offset counts in real time when playback is fast: 60 ms at rate 1.5 lasts 40 ms, inside the
// 45 ms window, and 179 ms at rate 2 lasts 89.5 ms, just under 90.
TEST_F(RatingsTest, FastPlaybackKeepsTheWindowsInRealTime) {
  Conductor::songPosition = 0;
  EXPECT_EQ(Ratings::judgeNote(60, 1.5), "sick");
  EXPECT_EQ(Ratings::judgeNote(60, 0.8), "good");
  EXPECT_EQ(Ratings::judgeNote(60, 1.0), "good");
  EXPECT_EQ(Ratings::judgeNote(179, 2.0), "good");
  // Slower playback judges as rate 1 does: the windows never narrow.
  for (double rate : {0.5, 0.8, 1.0}) {
    SCOPED_TRACE(rate);
    EXPECT_EQ(Ratings::judgeNote(44.9, rate), "sick");
    EXPECT_EQ(Ratings::judgeNote(45, rate), "good");
    EXPECT_EQ(Ratings::judgeNote(134.9, rate), "bad");
    EXPECT_EQ(Ratings::judgeNote(135, rate), "shit");
  }
}

TEST_F(RatingsTest, WindowsDoNotWidenWithSafeFrames) {
  save().set("frames", 1);
  Conductor::recalculateTimings();
  Conductor::songPosition = 0;
  EXPECT_EQ(Ratings::judgeNote(44), "sick");
  EXPECT_EQ(Ratings::judgeNote(150), "shit");
}

TEST_F(RatingsTest, LetterRank) {
  struct Case {
    PlayTally tally;
    double accuracy;
    const char* rank;
  };
  // The tally alone picks the word in parentheses: one bad lowers GFC to FC, and the tenth miss
  // turns SDCB into Clear. Accuracy picks the letters. Exactly 0 gives "N/A" whatever the tally, a
  // negative value still ranks D, and NaN matches no letter, leaving the word alone.
  const Case cases[] = {
      {{}, 100, "(MFC) AAAAA"},
      {{.goods = 1}, 99.99, "(GFC) AAAA:"},
      {{.bads = 1}, 99.9935, "(FC) AAAAA"},
      {{.goods = 4, .shits = 1}, 99.97, "(FC) AAAA."},
      {{.misses = 9}, 99.955, "(SDCB) AAAA"},
      {{.misses = 10}, 99.9, "(Clear) AAA:"},
      {{.misses = 1}, 99.8, "(SDCB) AAA."},
      {{.misses = 1}, 99.7, "(SDCB) AAA"},
      {{.misses = 1}, 99.69, "(SDCB) AA:"},
      {{.misses = 1}, 96.5, "(SDCB) AA."},
      {{.misses = 1}, 95.5, "(SDCB) AA"},
      {{.misses = 1}, 90, "(SDCB) A:"},
      {{.misses = 1}, 85, "(SDCB) A."},
      {{.misses = 1}, 80, "(SDCB) A"},
      {{.misses = 1}, 70, "(SDCB) B"},
      {{.misses = 1}, 60, "(SDCB) C"},
      {{.misses = 1}, 59.999, "(SDCB) D"},
      {{.misses = 1}, -20, "(SDCB) D"},
      {{.misses = 30}, 0, "N/A"},
      {{}, NAN, "(MFC)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rank);
    EXPECT_EQ(Ratings::GenerateLetterRank(c.accuracy, c.tally), c.rank);
  }
}

// The zero-accuracy "N/A" wins over "BotPlay", and loadRep brings back the normal rank.
TEST_F(RatingsTest, SavedBotPlayReplacesTheRankOutsideReplays) {
  save().set("botplay", true);
  EXPECT_EQ(Ratings::GenerateLetterRank(95, {}), "BotPlay");
  EXPECT_EQ(Ratings::GenerateLetterRank(0, {}), "N/A");
  EXPECT_EQ(Ratings::GenerateLetterRank(95, {.loadRep = true}), "(MFC) AA");
}

TEST_F(RatingsTest, ScoreLine) {
  save().set("accuracyDisplay", true);
  save().set("npsDisplay", false);
  const PlayTally three{.misses = 3};
  EXPECT_EQ(Ratings::CalculateRanking(12350, 12350, 5, 9, 95.5, three),
            "SCORE:12350 | COMBO BREAKS:3 | ACCURACY:95.5 % | (SDCB) AA");
  EXPECT_EQ(Ratings::CalculateRanking(-50, -50, 0, 0, 100, {}), "SCORE:-50 | COMBO BREAKS:0 | ACCURACY:100 % | (MFC) AAAAA");
  // Accuracy is rounded to two decimals, without padding: 95.5 above stays 95.5.
  EXPECT_NE(Ratings::CalculateRanking(1, 1, 0, 0, 66.666, three).find("ACCURACY:66.67 %"), std::string::npos);

  // With 12 safe frames and a second score that differs, that score follows in parentheses.
  Conductor::safeFrames = 12;
  EXPECT_EQ(Ratings::CalculateRanking(12350, 12000, 5, 9, 95.5, three),
            "SCORE:12350 (12000) | COMBO BREAKS:3 | ACCURACY:95.5 % | (SDCB) AA");
  // safeFrames is static, so the 12 would otherwise carry over into the calls below.
  Conductor::safeFrames = 10;

  save().set("npsDisplay", true);
  EXPECT_EQ(Ratings::CalculateRanking(10, 10, 5, 9, 95.5, three),
            "NPS: 5 (MAX 9) | SCORE:10 | COMBO BREAKS:3 | ACCURACY:95.5 % | (SDCB) AA");
  // The tally's own botPlay flag leaves only the NPS part, unless loadRep is set as well; with the
  // NPS display off, nothing remains.
  EXPECT_EQ(Ratings::CalculateRanking(10, 10, 5, 9, 95.5, {.botPlay = true}), "NPS: 5 (MAX 9)");
  EXPECT_EQ(Ratings::CalculateRanking(10, 10, 5, 9, 95.5, {.botPlay = true, .loadRep = true}),
            "NPS: 5 (MAX 9) | SCORE:10 | COMBO BREAKS:0 | ACCURACY:95.5 % | (MFC) AA");

  save().set("npsDisplay", false);
  EXPECT_EQ(Ratings::CalculateRanking(10, 10, 5, 9, 95.5, {.botPlay = true}), "");
  // Turning accuracy off drops the combo breaks and the rank along with it.
  save().set("accuracyDisplay", false);
  EXPECT_EQ(Ratings::CalculateRanking(10, 10, 5, 9, 95.5, three), "SCORE:10");
}

}  // namespace
}  // namespace game::test

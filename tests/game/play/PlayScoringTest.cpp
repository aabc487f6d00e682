#include <gtest/gtest.h>

#include <algorithm>

#include "PlayFlowFixture.h"

// What a hit, a miss and a held note are worth: the accuracy in both of its
// modes, the pieces of a hold, and the bonus of a faster playback rate.

namespace game::test {
namespace {

using PlayScoringTest = PlayFlowTest;

TEST_F(PlayScoringTest, AMissCostsAWholeNoteOfAccuracyInTheTimingModeAndOnlyItsShareInTheOther) {
  SKIP_WITHOUT_GENERATED_TREE();
  setSetting("ghost", true);
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode == 1 ? "accuracy by timing" : "accuracy by judgement");
    setSetting("accuracyMod", mode);
    PlayState::misses = 0;
    auto s = play({{1000, 0}, {2000, 1}});
    runTo(1000);
    keyDown(kLaneKeys[0]);
    keyUp(kLaneKeys[0]);
    ASSERT_EQ(s->saveJudge.back(), "sick");
    const double afterHit = s->totalNotesHit;
    EXPECT_GT(afterHit, 0.99);
    EXPECT_EQ(s->totalPlayed, 1);

    runTo(2300);  // the second note passes unhit
    EXPECT_EQ(PlayState::misses, 1);
    EXPECT_EQ(s->totalPlayed, 2);
    EXPECT_DOUBLE_EQ(s->totalNotesHit, afterHit - (mode == 1 ? 1 : 0));
    EXPECT_DOUBLE_EQ(s->accuracy, std::max(0.0, s->totalNotesHit / 2 * 100));
    if (mode == 1) {
      EXPECT_LT(s->accuracy, 1);
    } else {
      EXPECT_DOUBLE_EQ(s->accuracy, 50);
    }
  }
}

TEST_F(PlayScoringTest, AHoldLetGoAndMissedStaysLostWhenTheKeyGoesDownAgain) {
  SKIP_WITHOUT_GENERATED_TREE();
  setSetting("ghost", true);
  // The hold: a head at 1000 and pieces at 1125, 1250, 1375 and 1500.
  auto s = play({{1000, 0, 500}, {3000, 2}});
  ASSERT_TRUE(s->notes->at(0));
  const auto pieces = s->notes->at(0)->children;
  ASSERT_EQ(pieces.size(), 4u);
  auto piecesHit = [&] {
    return std::count_if(s->saveNotes.begin(), s->saveNotes.end(), [](const auto& e) { return e[1] == -1; });
  };
  runTo(1000);
  keyDown(kLaneKeys[0]);
  runTo(1200);
  keyUp(kLaneKeys[0]);
  // The pieces at 1125 and 1250 (83 ms early) were taken; the one at 1375
  // goes past unheld, 166 ms late, and ends the hold.
  runTo(1560);
  EXPECT_EQ(piecesHit(), 2);
  EXPECT_EQ(PlayState::misses, 1);
  for (const auto& piece : pieces) EXPECT_FALSE(piece->sustainActive);
  const int score = s->songScore;
  const double health = s->health;

  // Pressed again while the last piece is still within reach.
  keyDown(kLaneKeys[0]);
  runTo(1700);
  keyUp(kLaneKeys[0]);
  runTo(2000);
  EXPECT_EQ(piecesHit(), 2) << "no piece of a lost hold is taken";
  EXPECT_EQ(PlayState::misses, 1);
  EXPECT_EQ(s->songScore, score);
  EXPECT_LE(s->health, health);
}

TEST_F(PlayScoringTest, AFasterRateRaisesAHitsScoreStepByStep) {
  struct Case {
    double rate, score, raised;
  };
  // Each 0.05 of rate past 1 is one step of the bonus; the last step counts.
  const Case cases[] = {
      {1.05, 350, 358},     {1.05, 200, 204},  {1.05, 0, 0},       {1.05, -300, -307},
      {2, 350, 366},        {2, 200, 209},     {2, 0, 0},          {2, -300, -313},
      {1.05, 10000, 10225}, {2.1, 350, 367},   {2.15, -300, -315}, {2, 10000, 10448},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlayState::getRatesScore(c.rate, c.score), c.raised) << "rate " << c.rate << ", score " << c.score;
}

}  // namespace
}  // namespace game::test

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OverlayFixture.h"
#include "game/chart/Highscore.h"
#include "game/chart/Ratings.h"
#include "game/menus/ResultsScreen.h"
#include "game/play/HitGraph.h"
#include "game/shell/OFLSprite.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"

namespace game::test {
namespace {

using pxe::PxKey;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

class ResultsTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    Highscore::songScores.clear();
    Highscore::songCombos.clear();
  }
  // The play screen at its song's end with a known play, and the results
  // over it.
  std::shared_ptr<ResultsScreen> finish(const std::vector<std::vector<double>>& notes,
                                        const std::vector<std::string>& judgements) {
    PlayState::SONG.set("song", "Tin Bell");
    PlayState::storyDifficulty = 2;
    s = play({{9000, 0}});
    runTo(500);
    PlayState::instance = s;
    PlayState::sicks = 3;
    PlayState::goods = 2;
    PlayState::bads = 0;
    PlayState::misses = 1;
    PlayState::highestCombo = 5;
    PlayState::campaignSicks = 30;
    PlayState::campaignGoods = 20;
    PlayState::campaignBads = 10;
    PlayState::campaignMisses = 4;
    s->songScore = 1234;
    s->accuracy = 87.5;
    PlayState::rep->replay.sf = 10;
    PlayState::rep->replay.songNotes = notes;
    PlayState::rep->replay.songJudgements = judgements;
    s->paused = true;
    auto results = std::make_shared<ResultsScreen>();
    s->openSubState(results);
    tick(frameMs);
    return results;
  }
  void press(int keyCode) {
    keyDown(keyCode);
    tick(frameMs);
    keyUp(keyCode);
  }
  std::shared_ptr<FlowState> s;
};

TEST_F(ResultsTest, AKnownPlayShowsItsFiguresAndGraph) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    bool story;
    double rate;
    const char* title;
    int sicks, goods, bads, breaks;
  };
  const Case cases[] = {
      {false, 1.5, "Song Cleared!", 3, 2, 0, 1},
      {true, 1, "Week Cleared!", 30, 20, 10, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    PlayState::isStoryMode = c.story;
    PlayState::songMultiplier = c.rate;
    // A tap 10 ms early, a hold piece (not drawn), a tap 20 ms late and a
    // miss at the edge of the ten-frame window (166 ms; counted, not summed).
    auto results = finish({{1000, 0, 0, 10}, {2000, -1, 0, 5}, {3000, 0, 1, -20}, {4500, 0, 2, 166}},
                          {"sick", "sick", "good", "miss"});
    const std::string rank = Ratings::GenerateLetterRank(87.5, PlayState::tally());
    EXPECT_EQ(results->text->text(), c.title);
    // Line by line: the replay hint is the fifteenth line, after two empty
    // ones; eight blanks close the block.
    const std::vector<std::string> lines = {"JUDGEMENTS:",
                                            "SICKS - " + std::to_string(c.sicks),
                                            "GOODS - " + std::to_string(c.goods),
                                            "BADS - " + std::to_string(c.bads),
                                            "",
                                            "COMBO BREAKS: " + std::to_string(c.breaks),
                                            "HIGHEST COMBO: 6",
                                            "SCORE: 1234",
                                            "ACCURACY: 87.5%",
                                            "",
                                            rank,
                                            std::string("RATE: ") + (c.rate == 1 ? "1" : "1.5") + "x",
                                            "",
                                            "",
                                            "F1 - REPLAY SONG",
                                            "        "};
    EXPECT_EQ(linesOf(results->comboText->text()), lines);
    // Sicks to goods 3:2 rounds to 2; goods to no bads shows 0. The mean
    // divides the three offsets by all four entries.
    EXPECT_EQ(results->settingsText->text(),
              "SF: 10 | Ratio (SA/GA): 2:1 0:1 | Mean: -1.25ms | Played on Tin Bell HARD");
    ASSERT_EQ(results->graph->history.size(), 3u);
    const double expected[3][2] = {{10, 1000}, {-20, 3000}, {166, 4500}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(results->graph->history[i].diff, expected[i][0] / c.rate);
      EXPECT_DOUBLE_EQ(results->graph->history[i].time, expected[i][1] / c.rate);
    }
    EXPECT_EQ(results->graph->history[2].judge, "miss");
    // The texts slide in and the graph fades in with its box.
    for (int i = 0; i < 60; ++i) tick(frameMs);
    EXPECT_DOUBLE_EQ(results->text->y(), 20);
    EXPECT_DOUBLE_EQ(results->comboText->y(), 145);
    EXPECT_DOUBLE_EQ(results->graphSprite->alpha(), 1);
    EXPECT_DOUBLE_EQ(results->graph->alpha, 1);
    harness->game->_requestedState = s;
    PlayState::isStoryMode = false;
    PlayState::songMultiplier = 1;
  }
}

TEST(ResultsScreenByName, TheSongEndMakesItByItsShortName) {
  EXPECT_TRUE(std::dynamic_pointer_cast<ResultsScreen>(kit::ClassRegistry::create("ResultsScreen")));
}

TEST_F(ResultsTest, AnEmptyPlayHasAMeanOfZero) {
  SKIP_WITHOUT_GENERATED_TREE();
  PlayState::loadRep = true;  // a replay played back: no F1 line
  auto results = finish({}, {});
  PlayState::sicks = PlayState::goods = 0;
  EXPECT_EQ(results->settingsText->text(),
            "SF: 10 | Ratio (SA/GA): 2:1 0:1 | Mean: 0ms | Played on Tin Bell HARD");
  EXPECT_TRUE(results->graph->history.empty());
  // The hint's line is left out; the two empty lines and the blanks stay.
  const std::vector<std::string> lines = linesOf(results->comboText->text());
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 11, lines.end()),
            (std::vector<std::string>{"RATE: 1x", "", "", "        "}));
  press(PxKey::F1);
  EXPECT_EQ(requested(), s) << "F1 does nothing during playback";
}

// Every song's results start a loop of their own: it leaves the sound list
// with the screen, or each song played would leave one behind.
TEST_F(ResultsTest, ItsLoopLeavesTheSoundListWithIt) {
  SKIP_WITHOUT_GENERATED_TREE();
  auto listed = [](const std::shared_ptr<pxe::PxSound>& sound) {
    const auto& members = *pxe::PxG::sound->list->members;
    return std::find(members.begin(), members.end(), sound) != members.end();
  };
  auto results = finish({{1000, 0, 0, 10}}, {"sick"});
  const std::shared_ptr<pxe::PxSound> loop = results->music;
  ASSERT_TRUE(loop);
  EXPECT_TRUE(listed(loop));
  s->closeSubState();
  tick(frameMs);
  EXPECT_FALSE(listed(loop));
  EXPECT_EQ(results->music, nullptr);
}

TEST_F(ResultsTest, ContinueSavesTheResultAndLeaves) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    int key;
    bool toMenu;
  };
  for (const Case c : {Case{PxKey::ENTER, true}, Case{PxKey::F1, false}}) {
    SCOPED_TRACE(c.toMenu ? "accept" : "F1");
    Highscore::songScores.clear();
    PlayState::isStoryMode = true;
    auto results = finish({{1000, 0, 0, 10}}, {"sick"});
    press(c.key);
    EXPECT_EQ(Highscore::getScore("Tin-Bell", 2), 1234);
    EXPECT_FALSE(PlayState::loadRep);
    EXPECT_EQ(PlayState::rep, nullptr);
    if (c.toMenu) {
      EXPECT_TRUE(goesToMainMenu());
      EXPECT_TRUE(PlayState::isStoryMode);
    } else {
      EXPECT_TRUE(restartsTheSong(s));
      EXPECT_FALSE(PlayState::isStoryMode) << "F1 plays the last song alone";
    }
    harness->game->_requestedState = s;
    PlayState::rep = std::make_shared<Replay>("na");
  }
}

}  // namespace
}  // namespace game::test

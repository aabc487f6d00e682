#include <gtest/gtest.h>

#include "PlayFlowFixture.h"
#include "game/menus/GameOverSubstate.h"
#include "game/menus/PauseSubState.h"
#include "pxe/PxState.h"
#include "pxe/input/keyboard/PxKey.h"

namespace game::test {
namespace {

using pxe::PxKey;

constexpr int kLaneKeys[4] = {PxKey::LEFT, PxKey::DOWN, PxKey::UP, PxKey::RIGHT};

// A short song: taps on every lane, a hold, an opponent note, a note that
// must not be hit, and room after the last note for the song to end.
std::vector<ChartNote> shortSong() {
  return {
      {1000, 0}, {1500, 1}, {2000, 2}, {2500, 3}, {3000, 0},
      {4000, 2, 500},
      {4200, 1, 0, false},
      {5000, 3, 0, true, 2},
      {5500, 0},
  };
}

struct Expect {
  int sicks, goods, bads, shits, misses;
  int score;
  double health;
  double accuracy;
  int combo, highestCombo;
};

void expectTally(const PlayState& s, const Expect& e) {
  EXPECT_EQ(PlayState::sicks, e.sicks);
  EXPECT_EQ(PlayState::goods, e.goods);
  EXPECT_EQ(PlayState::bads, e.bads);
  EXPECT_EQ(PlayState::shits, e.shits);
  EXPECT_EQ(PlayState::misses, e.misses);
  EXPECT_EQ(s.songScore, e.score);
  EXPECT_NEAR(s.health, e.health, 1e-9);
  EXPECT_NEAR(s.accuracy, e.accuracy, 1e-9);
  EXPECT_EQ(s.combo, e.combo);
  EXPECT_EQ(PlayState::highestCombo, e.highestCombo);
}

TEST_F(PlayFlowTest, KeyPressesAreJudgedByTheirDistanceFromTheNote) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    bool ghost;
    Expect expect;
    // The empty-lane press as the replay analysis records it.
    const char* emptyJudge;
  };
  // Taps: sick, good (70 late), bad (110 late), shit (150 early), the 3000
  // note skipped, a press on an empty lane, the held note at 0 and the last
  // tap 30 early. A "shit" counts a miss too, and the empty press counts one
  // more with ghost tapping off (0.2 health, 10 points).
  const Case cases[] = {
      {false, {3, 1, 1, 1, 3, 930, 1 + 0.04 - 0.06 - 0.1 - 0.15 - 0.2 + 0.04 + 0.04, 3.25 / 8 * 100, 2, 2}, "shit"},
      {true, {3, 1, 1, 1, 2, 940, 1 + 0.04 - 0.06 - 0.1 - 0.15 + 0.04 + 0.04, 3.25 / 7 * 100, 2, 2}, "miss"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ghost ? "ghost tapping on" : "ghost tapping off");
    PlayState::sicks = PlayState::goods = PlayState::bads = PlayState::shits = PlayState::misses = 0;
    PlayState::highestCombo = 0;
    setSetting("ghost", c.ghost);
    bool ended = false;
    PlayState::returnState = [&ended] {
      ended = true;
      return std::make_shared<pxe::PxState>();
    };
    auto s = play(shortSong(), 7000);
    auto tap = [&](double at, int lane) {
      runTo(at);
      keyDown(kLaneKeys[lane]);
      keyUp(kLaneKeys[lane]);
    };
    tap(1000, 0);
    tap(1570, 1);
    tap(2110, 2);
    tap(2350, 3);
    tap(3600, 1);
    runTo(4000);
    keyDown(kLaneKeys[2]);
    runTo(4600);
    keyUp(kLaneKeys[2]);
    tap(5470, 0);
    while (!ended && Conductor::songPosition < 8000) tick(frameMs);

    EXPECT_TRUE(ended) << "the song ends at its last 100 ms";
    EXPECT_TRUE(s->endingSong);
    expectTally(*s, c.expect);

    // The replay record: one entry per judged note in the order judged.
    const std::vector<std::vector<double>> taps = {
        {1000, 0, 0, 0}, {1500, 0, 1, 70}, {2000, 0, 2, 110}, {2500, 0, 3, -150}, {3000, 0, 0, -166}};
    ASSERT_GE(s->saveNotes.size(), taps.size());
    for (size_t i = 0; i < taps.size(); ++i) EXPECT_EQ(s->saveNotes[i], taps[i]) << "entry " << i;
    std::vector<std::string> judged(s->saveJudge.begin(), s->saveJudge.begin() + 5);
    EXPECT_EQ(judged, (std::vector<std::string>{"sick", "good", "bad", "shit", "miss"}));
    size_t next = 5;
    if (!c.ghost) {
      EXPECT_EQ(s->saveNotes[next], (std::vector<double>{3600, 0, 1, -166}));
      EXPECT_EQ(s->saveJudge[next], "miss");
      ++next;
    }
    EXPECT_EQ(s->saveNotes[next], (std::vector<double>{4000, 500, 2, 0}));
    ++next;
    int pieces = 0;
    for (; next < s->saveNotes.size() && s->saveNotes[next][1] == -1; ++next, ++pieces) {
      EXPECT_EQ(s->saveNotes[next][2], 2);
      EXPECT_EQ(s->saveNotes[next][0], 4000 + 125 * (pieces + 1));
    }
    EXPECT_EQ(pieces, 4) << "every piece of the held note, once each";
    ASSERT_EQ(next + 1, s->saveNotes.size());
    EXPECT_EQ(s->saveNotes[next], (std::vector<double>{5500, 0, 0, -30}));
    EXPECT_EQ(s->saveJudge.size(), s->saveNotes.size());

    // The key-press analysis: one entry per key-down.
    const auto& ana = s->replayAna.anaArray;
    ASSERT_EQ(ana.size(), 7u);
    const char* judges[] = {"sick", "good", "bad", "shit", c.emptyJudge, "sick", "sick"};
    const double hitTimes[] = {1000, 1570, 2110, 2350, 3600, 4000, 5470};
    const int lanes[] = {0, 1, 2, 3, 1, 2, 0};
    for (size_t i = 0; i < ana.size(); ++i) {
      EXPECT_EQ(ana[i].hitJudge, judges[i]) << i;
      EXPECT_EQ(ana[i].hitTime, hitTimes[i]) << i;
      EXPECT_EQ(ana[i].key, lanes[i]) << i;
      EXPECT_EQ(ana[i].hit, i != 4) << i;
      EXPECT_EQ(ana[i].nearestNote.empty(), i == 4) << i;
    }
    EXPECT_EQ(ana[5].nearestNote, (std::vector<double>{4000, 2, 500}));
  }
}

TEST_F(PlayFlowTest, BotPlayHitsEveryPlayerNoteButTheOneThatMustNotBeHit) {
  SKIP_WITHOUT_GENERATED_TREE();
  PlayStateChangeables::botPlay = true;
  auto s = play(shortSong(), 7000);
  // A key-down does nothing while the game plays.
  runTo(900);
  keyDown(kLaneKeys[1]);
  keyUp(kLaneKeys[1]);
  runTo(6800);

  // Seven taps, each hit on the first frame within the "sick" window (40 ms
  // early on this 10 ms frame grid); the hold's pieces are hit too.
  expectTally(*s, {7, 0, 0, 0, 0, 7 * 350, 1 + 7 * 0.04, 100, 7, 6});
  EXPECT_TRUE(s->replayAna.anaArray.empty());
  int taps = 0, pieces = 0;
  for (size_t i = 0; i < s->saveNotes.size(); ++i) {
    const auto& e = s->saveNotes[i];
    EXPECT_NE(e[0], 5000) << "the note that must not be hit";
    EXPECT_EQ(s->saveJudge[i], "sick");
    if (e[1] == -1) {
      ++pieces;
    } else {
      ++taps;
      EXPECT_EQ(e[3], -40) << "at " << e[0];
    }
  }
  EXPECT_EQ(taps, 7);
  EXPECT_EQ(pieces, 4);
}

TEST_F(PlayFlowTest, NotesScrollTowardsTheirReceptor) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    bool downscroll;
    double scrollSetting;  // exactly 1: the chart's speed
    double chartSpeed;
    double rate;
    double noteTime;
    double position;
  };
  const Case cases[] = {
      {false, 1, 2.5, 1, 3000, 1000},   {true, 1, 2.5, 1, 3000, 1000},  {false, 1.7, 2.5, 1, 3000, 2000},
      {true, 1.7, 2.5, 1, 3000, 3000},  {false, 1.004, 3, 1, 2500, 500}, {false, 1, 1.333, 1.5, 4000, 1000},
      {true, 2.345, 1, 1.5, 4000, 4200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "down " << c.downscroll << " scroll " << c.scrollSetting << " rate " << c.rate
                                    << " at " << c.position);
    PlayStateChangeables::useDownscroll = c.downscroll;
    PlayStateChangeables::scrollSpeed = c.scrollSetting;
    PlayState::songMultiplier = c.rate;
    PlayState::SONG = SongData::create();
    PlayState::SONG.set("speed", c.chartSpeed);
    auto s = play({{c.noteTime, 1}});
    auto note = s->unspawnNotes.front();
    Conductor::songPosition = c.position;
    tick(0);
    ASSERT_EQ(s->notes->indexOf(note.get()), 0);
    const double speed = std::floor((c.scrollSetting == 1 ? c.chartSpeed : c.scrollSetting) * 100 + 0.5) / 100;
    const double d = 0.45 * (c.position - c.noteTime) / c.rate * speed;
    const double receptorY = s->player->at(1)->y();
    EXPECT_DOUBLE_EQ(note->y(), c.downscroll ? receptorY + d - note->noteYOff : receptorY - d + note->noteYOff);
    EXPECT_DOUBLE_EQ(note->x(), s->player->at(1)->x());
  }
  PlayState::songMultiplier = 1;
}

}  // namespace
}  // namespace game::test

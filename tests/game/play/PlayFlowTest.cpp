#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "PlayFlowFixture.h"
#include "game/menus/GameOverSubstate.h"
#include "game/menus/PauseSubState.h"
#include "pxe/PxState.h"
#include "game/chart/EtternaFunctions.h"
#include "game/settings/SaveSlotData.h"
#include "pxe/PxCamera.h"
#include "platform/audio/SoundChannel.h"
#include "platform/input/GameInputDevice.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/input/keyboard/PxKey.h"

namespace game::test {
namespace {

using pxe::PxKey;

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
    ended = false;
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
    runTo(8000);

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

// One key-down takes one note; a second note of the lane less than 2 ms
// after it is the same note written twice and goes with it, unjudged.
TEST_F(PlayFlowTest, APressTakesTheNotesOfItsLaneLessThanTwoMillisecondsApartAsOne) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    double gap;
    bool stacked;
  };
  for (const Case c : {Case{0, true}, Case{1.5, true}, Case{1.99, true}, Case{2, false}, Case{10, false}}) {
    SCOPED_TRACE(testing::Message() << c.gap << " ms apart");
    PlayState::misses = 0;
    auto s = play({{1000, 0}, {1000 + c.gap, 0}, {3000, 1}});
    runTo(990);
    // The two notes of lane 0 in play, in the order they came in.
    std::vector<std::shared_ptr<Note>> pair;
    s->notes->forEachAlive([&](const std::shared_ptr<Note>& n) {
      if (n->noteData == 0) pair.push_back(n);
    });
    ASSERT_EQ(pair.size(), 2u);
    auto second = pair[1];
    runTo(1000);
    keyDown(kLaneKeys[0]);
    keyUp(kLaneKeys[0]);
    ASSERT_EQ(s->saveNotes.size(), 1u);
    EXPECT_EQ(s->saveNotes[0][0], 1000) << "the earlier note is the one hit";
    EXPECT_EQ(second->alive(), !c.stacked);
    EXPECT_EQ(s->notes->indexOf(second.get()) >= 0, !c.stacked);
    // A second note of its own passes unhit: a miss.
    runTo(1400);
    EXPECT_EQ(s->saveNotes.size(), c.stacked ? 1u : 2u);
    EXPECT_EQ(PlayState::misses, c.stacked ? 0 : 1);
  }
}

// A press on a lane without a note costs a miss and 0.2 health only with
// ghost tapping off, and only once the song has started: the countdown
// forgives it. The analysis records the press either way.
TEST_F(PlayFlowTest, AnEmptyLanePressCostsOnlyAfterTheStartWithGhostTappingOff) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    bool ghost, started;
    int misses;
    double healthLost;
    const char* judged;
  };
  const Case cases[] = {{false, false, 0, 0, "miss"},
                        {false, true, 1, 0.2, "shit"},
                        {true, false, 0, 0, "miss"},
                        {true, true, 0, 0, "miss"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ghost " << c.ghost << ", started " << c.started);
    setSetting("ghost", c.ghost);
    PlayState::misses = 0;
    auto s = play({{3000, 0}});
    runTo(500);
    // As in the countdown: the clock runs, the song has not started.
    s->songStarted = c.started;
    s->startingSong = !c.started;
    const double health = s->health;
    keyDown(kLaneKeys[2]);
    keyUp(kLaneKeys[2]);
    EXPECT_EQ(PlayState::misses, c.misses);
    EXPECT_NEAR(s->health, health - c.healthLost, 1e-9);
    ASSERT_EQ(s->replayAna.anaArray.size(), 1u);
    EXPECT_EQ(s->replayAna.anaArray[0].hitJudge, c.judged);
    EXPECT_FALSE(s->replayAna.anaArray[0].hit);
    s->songStarted = true;
    s->startingSong = false;
  }
}

// The system repeats the key-down of a held key; only the first one is a
// press, until the key comes up.
// The play screen records no more presses and judged entries than a replay
// may hold: the press at each count is kept, the one past it is not, and
// the song goes on.
TEST_F(PlayFlowTest, WhatIsRecordedStopsAtWhatAReplayHolds) {
  setSetting("ghost", false);
  auto s = play({{3000, 0}});
  runTo(500);
  s->songStarted = true;
  s->startingSong = false;
  s->replayAna.anaArray.resize(replaylimits::kMaxPresses - 1);
  s->saveNotes.resize(replaylimits::kMaxJudged - 1, {0, 0, 0, 0});
  s->saveJudge.resize(replaylimits::kMaxJudged - 1, "miss");
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    const int missesBefore = PlayState::misses;
    keyDown(kLaneKeys[2]);
    keyUp(kLaneKeys[2]);
    EXPECT_EQ(PlayState::misses, missesBefore + 1) << "judged as ever";
    EXPECT_EQ(s->replayAna.anaArray.size(), replaylimits::kMaxPresses);
    EXPECT_EQ(s->saveNotes.size(), replaylimits::kMaxJudged);
  }
  EXPECT_EQ(s->replayAna.anaArray.back().key, 2) << "the press at the count is the one kept";
  EXPECT_EQ(s->saveNotes.back()[2], 2);
  EXPECT_EQ(s->saveJudge.size(), s->saveNotes.size());
}

TEST_F(PlayFlowTest, TheSystemsKeyRepeatIsNoNewPress) {
  SKIP_WITHOUT_GENERATED_TREE();
  auto s = play({{1000, 0}, {1080, 0}, {3000, 1}});
  runTo(1000);
  keyDown(kLaneKeys[0]);
  ASSERT_EQ(s->saveNotes.size(), 1u);
  runTo(1075);
  keyRepeat(kLaneKeys[0]);
  tick(frameMs);
  keyRepeat(kLaneKeys[0]);
  tick(frameMs);
  keyDown(kLaneKeys[0]);  // a second key-down without the repeat mark
  EXPECT_EQ(s->saveNotes.size(), 1u) << "the next note is not taken by the repeat";
  EXPECT_EQ(s->replayAna.anaArray.size(), 1u);
  EXPECT_TRUE(s->keys[0]);
  keyUp(kLaneKeys[0]);
  keyDown(kLaneKeys[0]);
  keyUp(kLaneKeys[0]);
  ASSERT_EQ(s->saveNotes.size(), 2u);
  EXPECT_EQ(s->saveNotes[1][0], 1080);
  EXPECT_EQ(s->replayAna.anaArray.size(), 2u);

  // On an empty lane with ghost tapping off, a held key's repeats cost
  // nothing more than its first press.
  runTo(1500);
  const int misses = PlayState::misses;
  const double health = s->health;
  keyDown(kLaneKeys[3]);
  for (int i = 0; i < 3; ++i) {
    tick(frameMs);
    keyRepeat(kLaneKeys[3]);
  }
  keyUp(kLaneKeys[3]);
  EXPECT_EQ(PlayState::misses, misses + 1);
  EXPECT_NEAR(s->health, health - 0.2, 1e-9);
  EXPECT_EQ(s->replayAna.anaArray.size(), 3u);
}

// A lane key first pressed while the pause screen was up and held after the
// song goes on: the repeats that follow are no press, so it judges nothing
// until it is pressed again, and then one note.
TEST_F(PlayFlowTest, ALaneKeyHeldFromThePauseScreenIsPressedOnlyAfresh) {
  SKIP_WITHOUT_GENERATED_TREE();
  auto s = play({{1500, 0}, {1560, 0}});
  runTo(1000);
  pressPause();
  ASSERT_TRUE(s->paused);
  keyDown(kLaneKeys[0]);
  tick(frameMs);
  keyDown(PxKey::ENTER);
  tick(frameMs);
  keyUp(PxKey::ENTER);
  ASSERT_FALSE(s->paused);
  runTo(1490);
  for (int i = 0; i < 4; ++i) {
    keyRepeat(kLaneKeys[0]);
    tick(frameMs);
  }
  EXPECT_TRUE(s->saveNotes.empty()) << "a repeat judged a note";
  EXPECT_TRUE(s->replayAna.anaArray.empty());
  EXPECT_FALSE(s->keys[0]);
  keyUp(kLaneKeys[0]);
  keyDown(kLaneKeys[0]);
  keyRepeat(kLaneKeys[0]);
  tick(frameMs);
  keyRepeat(kLaneKeys[0]);
  keyUp(kLaneKeys[0]);
  ASSERT_EQ(s->saveNotes.size(), 1u);
  EXPECT_EQ(s->saveNotes[0][0], 1500);
  EXPECT_EQ(s->replayAna.anaArray.size(), 1u);
}

// Notes come into play 14 seconds of the song before their time, which at
// a faster rate is as much more of the song.
TEST_F(PlayFlowTest, NotesComeIntoPlayFourteenSecondsAheadAtTheRate) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    double rate;
    double time;
  };
  for (const Case c : {Case{1, 13900}, Case{1, 14100}, Case{1.5, 14100}, Case{1.5, 20900}, Case{1.5, 21100}}) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << ", note at " << c.time);
    PlayState::songMultiplier = c.rate;
    auto s = play({{c.time, 0}}, 30000);
    auto note = s->unspawnNotes.empty() ? nullptr : s->unspawnNotes.front();
    const double ahead = 14000 * c.rate;
    const bool atOnce = c.time - ahead < 0;
    EXPECT_EQ(s->unspawnNotes.empty(), atOnce) << "in play from the first frame";
    if (atOnce) continue;
    ASSERT_TRUE(note);
    runTo(c.time - ahead - 50);
    EXPECT_EQ(s->notes->indexOf(note.get()), -1);
    runTo(c.time - ahead + 50);
    EXPECT_GE(s->notes->indexOf(note.get()), 0);
  }
  PlayState::songMultiplier = 1;
}

// A receptor lights while its key is down ("pressed", or "confirm" after a
// hit) and goes back to "static" once the key is up.
TEST_F(PlayFlowTest, AReceptorShowsItsKeyAndGoesBackToStaticOnRelease) {
  SKIP_WITHOUT_GENERATED_TREE();
  setSetting("ghost", true);
  auto s = play({{1000, 0}, {3000, 1}});
  s->player->forEach([](const std::shared_ptr<StaticArrow>& arrow) {
    arrow->makeGraphic(4, 4);
    for (const char* name : {"static", "pressed", "confirm"}) arrow->animation->add(name, {0}, 24, false);
    arrow->playAnim("static");
  });
  auto shown = [&](int lane) { return s->player->at(lane)->animation->curAnim()->name; };
  struct Row {
    double at;
    int lane;
    const char* held;  // shown while the key is down
  };
  for (const Row r : {Row{500, 2, "pressed"}, Row{1000, 0, "confirm"}}) {
    SCOPED_TRACE(r.held);
    runTo(r.at);
    keyDown(kLaneKeys[r.lane]);
    for (int i = 0; i < 5; ++i) tick(frameMs);
    EXPECT_EQ(shown(r.lane), r.held);
    keyUp(kLaneKeys[r.lane]);
    tick(frameMs);
    EXPECT_EQ(shown(r.lane), "static");
    for (int i = 0; i < 5; ++i) tick(frameMs);
    EXPECT_EQ(shown(r.lane), "static");
  }
}

// The song ends on the first update that finds 100 ms or less of its music
// left, at any rate; the music's own end would come later.
TEST_F(PlayFlowTest, TheSongEndsOnTheFirstUpdateWithinItsLastTenthOfASecond) {
  SKIP_WITHOUT_GENERATED_TREE();
  for (double rate : {1.0, 1.5}) {
    SCOPED_TRACE(rate);
    PlayState::songMultiplier = rate;
    ended = false;
    auto s = play({{1000, 0, 0, false}}, 3000);
    const double length = pxe::PxG::sound->music->length();
    ASSERT_NEAR(length, 3000, 1);
    double before = Conductor::songPosition;
    ASSERT_TRUE(tickUntil(
        [&] {
          if (s->endingSong) return true;
          before = Conductor::songPosition;
          return false;
        },
        "the song's end"));
    // The update that ends it starts from the clock the frame before left.
    EXPECT_GE(before, length - 100 - 1e-6) << "not before the last 100 ms";
    EXPECT_LT(before - frameMs * rate, length - 100) << "on the first update that starts within them";
    EXPECT_TRUE(ended);
  }
  PlayState::songMultiplier = 1;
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
    auto note = s->noteAt(c.noteTime);
    ASSERT_TRUE(note);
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

TEST_F(PlayFlowTest, AHoldCountsWhatWasHeldOfIt) {
  SKIP_WITHOUT_GENERATED_TREE();
  setSetting("ghost", true);
  struct Case {
    const char* name;
    bool pressed;
    double releaseAt;  // the key goes up
    int piecesHit;
    int misses;
    int score;
    double health;
    bool dimmed;  // the rest of the hold stops counting
  };
  // The hold: a head at 1000 and pieces at 1125, 1250, 1375 and 1500. A
  // piece can be taken 83 ms early; one that passes unheld ends the hold.
  const Case cases[] = {
      {"never pressed", false, 0, 0, 1, -10, 0.85, true},
      {"let go at once", true, 1000, 0, 1, 350, 1.04, true},
      {"let go half-way", true, 1200, 2, 1, 350, 1.04, true},
      {"held through", true, 1600, 4, 0, 350, 1.04, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayState::misses = PlayState::sicks = 0;
    auto s = play({{1000, 0, 500}, {3000, 2}});
    // The head is in play since the first update; only the screen holds it.
    ASSERT_TRUE(s->notes->at(0));
    const auto pieces = s->notes->at(0)->children;
    ASSERT_EQ(pieces.size(), 4u);
    if (c.pressed) {
      runTo(1000);
      keyDown(kLaneKeys[0]);
      if (c.releaseAt <= 1000) keyUp(kLaneKeys[0]);
      runTo(c.releaseAt);
      keyUp(kLaneKeys[0]);
    }
    runTo(2000);
    int piecesHit = 0;
    for (const auto& e : s->saveNotes) piecesHit += e[1] == -1 ? 1 : 0;
    EXPECT_EQ(piecesHit, c.piecesHit);
    EXPECT_EQ(PlayState::misses, c.misses);
    EXPECT_EQ(s->songScore, c.score);
    EXPECT_NEAR(s->health, c.health, 1e-9);
    for (const auto& piece : pieces) EXPECT_EQ(piece->sustainActive, !c.dimmed);
    EXPECT_EQ(s->notes->length, 1) << "only the later tap is left in play";
  }
}

TEST_F(PlayFlowTest, HoldPiecesAreCutAtTheStrumLineOnlyWhenTheyAreBeingTaken) {
  SKIP_WITHOUT_GENERATED_TREE();
  for (bool down : {false, true})
    for (bool held : {false, true}) {
      SCOPED_TRACE(testing::Message() << (down ? "down-scroll" : "up-scroll") << (held ? ", held" : ", not held"));
      PlayStateChangeables::useDownscroll = down;
      auto s = play({{1000, 0, 500}});
      auto piece = s->noteAt(1125, true);
      ASSERT_TRUE(piece);
      runTo(1000);
      if (held) keyDown(kLaneKeys[0]);
      runTo(1120);  // the first piece, due at 1125, reaches the line
      ASSERT_TRUE(piece->alive());
      EXPECT_EQ(piece->clipRect() != nullptr, held);
      if (held && !down) {
        // What is drawn starts at the middle of the receptor.
        const double line = s->player->at(0)->y() + Note::swagWidth / 2;
        EXPECT_NEAR(piece->y() + piece->clipRect()->y * piece->scale->y(), line, 1e-6);
      }
      if (held) keyUp(kLaneKeys[0]);
    }
}

// In bot play every piece in play is cut each frame: the cut stands where
// the piece stands in that frame, in the piece's one rectangle, unless
// somebody else holds that rectangle, who then keeps it as it was.
// In down-scroll a hold's pieces hang below their place on the scroll: the
// end piece by the whole height of the piece before it, so that it closes
// the hold, every other piece by half its own height.
TEST_F(PlayFlowTest, InDownScrollAHoldsEndHangsByThePieceBeforeItAndTheOthersByHalfTheirHeight) {
  SKIP_WITHOUT_GENERATED_TREE();
  PlayStateChangeables::useDownscroll = true;
  auto s = play({{3000, 0, 500}});
  runTo(1000);
  auto head = s->noteAt(3000);
  ASSERT_TRUE(head);
  ASSERT_GE(head->children.size(), 2u);
  const double receptorY = s->player->at(0)->y();
  for (const auto& piece : head->children) {
    auto prev = piece->prevNote();
    ASSERT_TRUE(prev);
    const double onTheScroll = receptorY + PlayState::noteScrollDistance(piece->strumTime) - piece->noteYOff;
    const bool end = piece == head->children.back();
    EXPECT_NEAR(piece->y() - onTheScroll, end ? prev->height() : piece->height() / 2, 1e-6)
        << (end ? "the end piece" : "a piece") << " at " << piece->strumTime;
  }
}

TEST_F(PlayFlowTest, AHoldPiecesCutIsWrittenAgainEachFrameInItsOwnRectangle) {
  SKIP_WITHOUT_GENERATED_TREE();
  for (bool down : {false, true}) {
    SCOPED_TRACE(down ? "down-scroll" : "up-scroll");
    PlayStateChangeables::botPlay = true;
    PlayStateChangeables::useDownscroll = down;
    auto s = play({{3000, 0, 500}});
    auto piece = s->noteAt(3250, true);
    ASSERT_TRUE(piece);
    const double line = s->player->at(0)->y() + Note::swagWidth / 2;
    // A cut is whole source pixels: within half of one, scaled.
    const double whole = 0.5 * piece->scale->y() + 1e-6;
    auto cutStandsWhereThePieceIs = [&](const pxe::PxRect& cut) {
      if (down)
        EXPECT_NEAR(cut.height * piece->scale->y(), line - piece->y(), whole);
      else
        EXPECT_NEAR(piece->y() + cut.y * piece->scale->y(), line, whole);
    };
    runTo(100);
    ASSERT_TRUE(piece->clipRect());
    // Watched without holding it.
    const std::weak_ptr<pxe::PxRect> own = piece->clipRect();
    for (double at = 200; at <= 1000; at += 100) {
      runTo(at);
      ASSERT_FALSE(own.expired()) << "at " << at;
      ASSERT_EQ(piece->clipRect().get(), own.lock().get()) << "at " << at;
      cutStandsWhereThePieceIs(*piece->clipRect());
    }
    // Held elsewhere: the next frames cut the piece in a rectangle of its own.
    const std::shared_ptr<pxe::PxRect> kept = piece->clipRect();
    const pxe::PxRect before(kept->x, kept->y, kept->width, kept->height);
    runTo(1500);
    ASSERT_TRUE(piece->clipRect());
    EXPECT_NE(piece->clipRect(), kept);
    cutStandsWhereThePieceIs(*piece->clipRect());
    EXPECT_EQ(kept->x, before.x);
    EXPECT_EQ(kept->y, before.y);
    EXPECT_EQ(kept->width, before.width);
    EXPECT_EQ(kept->height, before.height);
    state.reset();
  }
}

// Drawn from the bottom of the screen up in up-scroll, from the top down in
// down-scroll: at each beat the notes in play are put in that order, the
// ones that came into play since the last beat among them, also when one
// long frame passes several beats.
TEST_F(PlayFlowTest, AtEachBeatTheNotesInPlayStandInOrderOfHeight) {
  SKIP_WITHOUT_GENERATED_TREE();
  for (bool down : {false, true}) {
    SCOPED_TRACE(down ? "down-scroll" : "up-scroll");
    PlayStateChangeables::useDownscroll = down;
    PlayState::SONG = SongData::create();
    PlayState::SONG.set("speed", 1);
    // Beats every 500 ms. A note comes into play 14 s before its time, at
    // the start of the first update past that: the last two join at 910 ms
    // and at the start of the frame from 2550 ms.
    auto s = play({{1000, 0}, {1200, 1, 250}, {1500, 2}, {3000, 3}, {14900, 0}, {16540, 1}}, 30000);
    // Read in the frame of the beat, before any later update moves a note.
    auto inOrderOfHeight = [&](const char* when) {
      std::vector<double> heights;
      for (int32_t i = 0; i < s->notes->length; ++i)
        if (auto n = s->notes->at(i); n && n->alive()) heights.push_back(n->y());
      ASSERT_GE(heights.size(), 2u) << when;
      for (size_t i = 1; i < heights.size(); ++i)
        if (down) {
          EXPECT_LE(heights[i - 1], heights[i]) << when << ", place " << i;
        } else {
          EXPECT_GE(heights[i - 1], heights[i]) << when << ", place " << i;
        }
    };
    runTo(500);
    inOrderOfHeight("at the first beat");
    runTo(1000);
    ASSERT_TRUE(s->noteAt(14900));
    inOrderOfHeight("at the beat of 1000 ms");
    // One frame from 2550 ms to 4050 ms passes three beats.
    runTo(2550);
    const double maxElapsed = pxe::PxG::maxElapsed;
    pxe::PxG::maxElapsed = 2;
    tick(1500);
    pxe::PxG::maxElapsed = maxElapsed;
    ASSERT_EQ(Conductor::songPosition, 4050);
    ASSERT_TRUE(s->noteAt(16540));
    inOrderOfHeight("after a frame of three beats");
    state.reset();
  }
}

TEST_F(PlayFlowTest, TheOpponentSingsItsNotesButNotTheEndOfAHold) {
  SKIP_WITHOUT_GENERATED_TREE();
  auto dad = std::make_shared<Recording<Character>>(100, 100, "dad");
  PlayState::dad = dad;
  auto s = play({{1000, 1, 0, false}, {2000, 3, 500, false}});
  runTo(3000);
  // The tap, the head of the hold and three of its four pieces.
  EXPECT_EQ(std::count(dad->played.begin(), dad->played.end(), "singDOWN"), 1);
  EXPECT_EQ(std::count(dad->played.begin(), dad->played.end(), "singRIGHT"), 4);
  EXPECT_EQ(s->notes->length, 0) << "every opponent note has left play";
  EXPECT_EQ(PlayState::misses, 0);
  EXPECT_TRUE(s->camZooming);
  PlayState::dad.reset();
}

TEST_F(PlayFlowTest, ScrollSpeedEventsMultiplyOnceWhenTheSongPassesThem) {
  SKIP_WITHOUT_GENERATED_TREE();
  PlayState::SONG = SongData::create();
  PlayState::SONG.setEvents({Event{"init", 0, 120, "BPM Change"}, Event{"faster", 4, 2, "Scroll Speed Change"},
                             Event{"none", 6, 0, "Scroll Speed Change"}, Event{"faster", 8, 2, "Scroll Speed Change"}});
  PlayStateChangeables::scrollSpeed = 1.5;
  auto s = play({{9000, 0}});
  struct Row {
    double at;
    double speed;
  };
  // 120 beats a minute: beat 4 at 2000 ms, beat 8 at 4000 ms.
  for (const Row& r : {Row{1990, 1.5}, Row{2010, 3}, Row{3500, 3}, Row{4010, 6}, Row{6000, 6}}) {
    runTo(r.at);
    EXPECT_DOUBLE_EQ(PlayStateChangeables::scrollSpeed, r.speed) << "at " << r.at;
  }
  ASSERT_EQ(TimingStruct::AllTimings.size(), 1u);
}

TEST_F(PlayFlowTest, TheCameraFollowsTheSideThatSings) {
  SKIP_WITHOUT_GENERATED_TREE();
  // Sections of two seconds at 120 beats a minute: the opponent's, then the
  // player's.
  tempoChart(120, {false, true, false});

  enum Side { Opponent, Player };
  struct Case {
    const char* stage;
    const char* opponent;
    bool idlecam;
    Side side;
    double dx, dy;       // expected target from the opponent's middle (when fromDad)
    bool fromDad;        // else from the player's middle
    bool unmoved;        // the target stays where it was
  };
  const Case cases[] = {
      {"stage", "dad", false, Opponent, 100, 50, true, false},
      {"stage", "dad", false, Player, -100, -100, false, false},
      {"stage", "hellmirk", false, Opponent, -100, -90, true, false},
      {"stage", "mevk", false, Opponent, 240, -70, true, false},
      {"stage", "mirelokH", true, Opponent, -200, -45, true, false},
      {"stage", "dad", true, Opponent, 0, 0, true, true},
      {"lost", "dad", false, Opponent, 0, 0, true, true},
      {"lost", "dad", false, Player, 400, 200, true, false},
      {"drellwinter", "dad", false, Player, -100, -160, false, false},
      {"vorpexstage", "dad", false, Player, -200, -100, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stage << " " << c.opponent << (c.idlecam ? " idlecam" : "")
                                    << (c.side == Player ? " player" : " opponent"));
    auto s = play({{9000, 0}}, 20000, c.stage);
    PlayState::dad->curCharacter = c.opponent;
    s->idlecam = c.idlecam;
    const double start = c.side == Player ? 2500 : 500;
    runTo(start - 100);
    s->camFollow->setPosition(-1, -1);
    runTo(start);
    auto d = PlayState::dad->getMidpoint();
    auto b = PlayState::boyfriend->getMidpoint();
    if (c.unmoved) {
      EXPECT_EQ(s->camFollow->x(), -1);
      EXPECT_EQ(s->camFollow->y(), -1);
      continue;
    }
    const auto& from = c.fromDad ? d : b;
    EXPECT_DOUBLE_EQ(s->camFollow->x(), from->x() + c.dx);
    EXPECT_DOUBLE_EQ(s->camFollow->y(), from->y() + c.dy);
  }
}

TEST_F(PlayFlowTest, ThePartnerTakesTheCameraOnItsSteps) {
  SKIP_WITHOUT_GENERATED_TREE();
  tempoChart(120, std::vector<bool>(16, true));
  auto s = play({{30000, 0}}, 40000, "drellwinter");
  // Steps of 125 ms; the first range on this stage is 129-191. The table
  // reads the step of the update before.
  struct Row {
    double at;
    bool onPartner;
  };
  for (const Row& r : {Row{16000, false}, Row{16250, true}, Row{23900, true}, Row{24250, false}}) {
    runTo(r.at);
    SCOPED_TRACE(testing::Message() << "step " << s->curStep);
    EXPECT_EQ(s->camgf, r.onPartner);
    if (r.onPartner) {
      auto mid = PlayState::gf->getMidpoint();
      EXPECT_DOUBLE_EQ(s->camFollow->x(), mid->x());
      EXPECT_DOUBLE_EQ(s->camFollow->y(), mid->y() - 50);
    }
  }
}

TEST_F(PlayFlowTest, TheZoomEasesBackToRestBelowThreeHundredAndTwentyBeats) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    double bpm;
    double savedHudZoom;
    bool eases;
    double hudRest;  // the saved zoom as it is read: past its range, the default
  };
  for (const Case& c : {Case{120, 1.1, true, 1.1}, Case{120, 0.8, true, 0.8}, Case{120, 1.5, true, 1},
                        Case{120, 0.5, true, 1}, Case{320, 1.5, false, 1}}) {
    SCOPED_TRACE(testing::Message() << c.bpm << " bpm, saved zoom " << c.savedHudZoom);
    setSetting("zoom", c.savedHudZoom);
    tempoChart(c.bpm, {true});
    auto s = play({{9000, 0}}, 20000, "stage", c.bpm);
    s->camHUD = std::make_shared<pxe::PxCamera>();
    s->camZooming = true;
    const double rest = PlayState::Stage->camZoom;
    pxe::PxG::camera->set_zoom(rest + 0.1);
    s->camHUD->set_zoom(1.3);
    tick(frameMs);
    EXPECT_NEAR(SaveSlotData::readFloat("zoom"), c.hudRest, 1e-12);
    if (c.eases) {
      EXPECT_NEAR(pxe::PxG::camera->zoom(), rest + 0.1 * 0.95, 1e-9);
      EXPECT_NEAR(s->camHUD->zoom(), c.hudRest + (1.3 - c.hudRest) * 0.95, 1e-9);
    } else {
      EXPECT_NEAR(pxe::PxG::camera->zoom(), rest + 0.1, 1e-9);
      EXPECT_NEAR(s->camHUD->zoom(), 1.3, 1e-9);
    }
  }
}

TEST_F(PlayFlowTest, MeteorsThatFellPastTheScreenComeBackAboveIt) {
  SKIP_WITHOUT_GENERATED_TREE();
  tempoChart(120, {true});
  auto s = play({{5000, 0}}, 20000, "reri");
  auto& stage = *PlayState::Stage;
  ASSERT_TRUE(stage.meteor1 && stage.meteor2 && stage.meteor3);
  stage.meteor1->set_y(720 + 601);
  stage.meteor2->set_y(720 + 700);  // not past its limit yet
  stage.meteor3->set_y(720 + 950);
  stage.meteor2->set_x(77);
  tick(frameMs);
  EXPECT_EQ(stage.meteor1->y(), -2000);
  EXPECT_GE(stage.meteor1->x(), 100);
  EXPECT_LE(stage.meteor1->x(), 300);
  EXPECT_EQ(stage.meteor2->y(), 720 + 700);
  EXPECT_EQ(stage.meteor2->x(), 77);
  EXPECT_EQ(stage.meteor3->y(), -1600);
  EXPECT_GE(stage.meteor3->x(), 800);
  EXPECT_LE(stage.meteor3->x(), 1400);
}

TEST_F(PlayFlowTest, ZeroHealthEndsThePlay) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    double healthBefore;  // before a note passes unhit (0.15)
    bool instantRespawn;
    bool timeTravel;
    bool dies;
  };
  const Case cases[] = {
      {0.15, false, false, true},   // exactly 0 is death
      {0.16, false, false, false},  // 0.01 left
      {0.1, false, false, true},
      {0.1, true, false, true},
      {0.1, false, true, false},  // health comes back to 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.healthBefore << " respawn " << c.instantRespawn << " travel " << c.timeTravel);
    setSetting("InstantRespawn", c.instantRespawn);
    PlayState::misses = 0;
    auto s = play({{500, 0}, {3000, 1}});
    s->health = c.healthBefore;
    s->usedTimeTravel = c.timeTravel;
    // The note passes once more than 166 ms late; a death stops the run
    // there (the game-over overlay then runs a clock of its own).
    ASSERT_TRUE(tickUntil([&] { return s->subState || ended || Conductor::songPosition >= 680 - 1e-6; },
                          "a death or song position 680"));
    if (!c.dies) {
      EXPECT_FALSE(s->paused);
      EXPECT_EQ(s->subState, nullptr);
      EXPECT_NEAR(s->health, c.timeTravel ? 1 : 0.01, 1e-9);
      continue;
    }
    EXPECT_TRUE(s->paused);
    EXPECT_FALSE(pxe::PxG::sound->music->playing());
    EXPECT_FALSE(s->vocals->playing());
    if (c.instantRespawn) {
      auto next = std::dynamic_pointer_cast<PlayState>(harness->game->_requestedState);
      EXPECT_TRUE(next && next != s) << "a new play screen";
      EXPECT_EQ(s->subState, nullptr);
      harness->game->_requestedState = s;  // not built here: its chart is this test's
      continue;
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<GameOverSubstate>(s->subState));
    // Under the overlay the play screen stands still (the beat clock is the
    // overlay's now, following its own music).
    for (int i = 0; i < 20; ++i) tick(frameMs);
    EXPECT_FALSE(s->vocals->playing());
    EXPECT_EQ(PlayState::misses, 1) << "the second note is not counted while dead";
  }
}

// A wait for a song position that the play never reaches, because the
// player died on the way, ends in a failure that says so.
TEST_F(PlayFlowTest, WaitingForASongPositionGivesUpWhenThePlayerDies) {
  SKIP_WITHOUT_GENERATED_TREE();
  auto s = play({{500, 0}, {3000, 1}});
  s->health = 0.1;  // the first note passing unhit is a death
  testing::TestPartResultArray failures;
  {
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    runTo(10000);
  }
  ASSERT_EQ(failures.size(), 1);
  const std::string message = failures.GetTestPartResult(0).message();
  EXPECT_NE(message.find("the player died"), std::string::npos) << message;
  EXPECT_LT(Conductor::songPosition, 1000);
}

TEST_F(PlayFlowTest, TheOneSongWithItsOwnDeathDiesOnceAndRestartsOnAccept) {
  SKIP_WITHOUT_GENERATED_TREE();
  for (bool fourReceptors : {false, true}) {
    SCOPED_TRACE(fourReceptors ? "the player's row only" : "both rows");
    tempoChart(120, {true});
    PlayState::SONG.set("song", "Pallowin");
    auto dad = std::make_shared<Recording<Character>>(100, 100, "dad");
    auto s = play({{5000, 0}}, 20000, "stage");
    PlayState::dad = dad;
    if (fourReceptors) {
      // As the reduced-scenery mode builds them: four receptors in all.
      while (PlayState::strumLineNotes->length > 4) PlayState::strumLineNotes->remove(PlayState::strumLineNotes->at(4), true);
    }
    runTo(1000);
    s->health = 0;
    for (int i = 0; i < 60; ++i) tick(frameMs);

    EXPECT_TRUE(s->isMonoDead);
    EXPECT_EQ(std::count(dad->played.begin(), dad->played.end(), "appearnotext"), 1) << "the death runs once";
    EXPECT_EQ(s->subState, nullptr) << "no overlay: the screen runs on";
    EXPECT_FALSE(pxe::PxG::sound->music->playing());
    EXPECT_FALSE(s->startedCountdown);
    for (int lane = 0; lane < 4; ++lane)
      EXPECT_EQ(s->player->at(lane)->x(), fourReceptors ? 110 + 112 * lane + 640 : -2200) << "lane " << lane;
    EXPECT_EQ(harness->game->_requestedState, harness->game->_state);

    keyDown(PxKey::ENTER);
    tick(frameMs);
    keyUp(PxKey::ENTER);
    auto next = std::dynamic_pointer_cast<PlayState>(harness->game->_requestedState);
    EXPECT_TRUE(next && next != s) << "accept plays the song again";
    harness->game->_requestedState = harness->game->_state;
    PlayState::dad.reset();
  }
}

TEST_F(PlayFlowTest, PauseFreezesTheSongAndResumesAtTheMusicPosition) {
  SKIP_WITHOUT_GENERATED_TREE();
  auto s = play({{3000, 0}});
  runTo(1000);
  // The music runs 15 ms ahead of the clock, under the resync threshold.
  kit::Audio::advanceTime(15);
  tick(frameMs);
  auto& music = *pxe::PxG::sound->music;
  ASSERT_NEAR(music.time() - Conductor::songPosition, 15, 0.5);

  pressPause();
  ASSERT_TRUE(std::dynamic_pointer_cast<PauseSubState>(s->subState));
  EXPECT_TRUE(s->paused);
  const double position = Conductor::songPosition, musicAt = music.time(), vocalsAt = s->vocals->time();
  for (int i = 0; i < 50; ++i) tick(frameMs);
  EXPECT_EQ(Conductor::songPosition, position);
  EXPECT_NEAR(music.time(), musicAt, 1e-6);
  EXPECT_NEAR(s->vocals->time(), vocalsAt, 1e-6);
  EXPECT_FALSE(music.playing());

  keyDown(PxKey::ENTER);
  tick(frameMs);
  keyUp(PxKey::ENTER);
  EXPECT_FALSE(s->paused);
  EXPECT_TRUE(music.playing());
  EXPECT_TRUE(s->vocals->playing());
  // The clock took the music's position; the vocals were put there too.
  EXPECT_NEAR(music.time(), musicAt, 1e-6);
  EXPECT_EQ(s->vocals->time(), music.time());
  EXPECT_EQ(Conductor::songPosition, music.time());
  // The overlay goes at the start of the next update, which the play screen
  // still sits out; from then on clock and music run together, the music a
  // frame ahead (well inside the resync threshold).
  tick(frameMs);
  EXPECT_EQ(s->subState, nullptr);
  for (int i = 0; i < 30; ++i) tick(frameMs);
  EXPECT_NEAR(Conductor::songPosition, musicAt + 30 * frameMs, 0.5);
  EXPECT_NEAR(music.time(), musicAt + 31 * frameMs, 0.5);
  EXPECT_NEAR(s->vocals->time(), music.time(), 0.5);
}

TEST_F(PlayFlowTest, LosingFocusFreezesTheGameWithoutAPauseMenu) {
  SKIP_WITHOUT_GENERATED_TREE();
  auto s = play({{3000, 0}});
  runTo(1000);
  auto& music = *pxe::PxG::sound->music;
  const double position = Conductor::songPosition, musicAt = music.time();
  kit::Event lost(kit::Event::DEACTIVATE);
  harness->stage->dispatchEvent(lost);
  for (int i = 0; i < 50; ++i) tick(frameMs);
  EXPECT_EQ(Conductor::songPosition, position);
  EXPECT_NEAR(music.time(), musicAt, 1e-6);
  EXPECT_EQ(s->subState, nullptr);
  EXPECT_FALSE(s->paused);

  kit::Event gained(kit::Event::ACTIVATE);
  harness->stage->dispatchEvent(gained);
  for (int i = 0; i < 10; ++i) tick(frameMs);
  EXPECT_EQ(Conductor::songPosition, position + 100);
  EXPECT_NEAR(music.time(), musicAt + 100, 0.5);
}

TEST_F(PlayFlowTest, TheMusicPullsTheClockBackOnlyPastTwentyMilliseconds) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    double drift;
    bool resyncs;
  };
  for (const Case c : {Case{19.5, false}, Case{-19.5, false}, Case{25, true}, Case{-25, true}}) {
    SCOPED_TRACE(c.drift);
    auto s = play({{9000, 0}});
    runTo(1000);
    // Moves the music alone, as a late or early audio device would.
    auto& music = *pxe::PxG::sound->music;
    music.set_time(music.time() + c.drift);
    for (int i = 0; i < 30; ++i) tick(frameMs);  // several steps pass
    EXPECT_NEAR(music.time() - Conductor::songPosition, c.resyncs ? 0 : c.drift, 0.5);
    if (c.resyncs) { EXPECT_NEAR(s->vocals->time(), music.time(), 0.5); }
  }
}

TEST_F(PlayFlowTest, AtRateOneAndAHalfWindowsAndWeightsFollowRealTime) {
  SKIP_WITHOUT_GENERATED_TREE();
  PlayState::songMultiplier = 1.5;
  setSetting("accuracyMod", 1);
  auto s = play({{3000, 0}, {6000, 1}});
  // 15 ms of song per 10 ms frame, the music pitched to match.
  runTo(1500);
  auto& music = *pxe::PxG::sound->music;
  ASSERT_TRUE(music._channel);
  EXPECT_DOUBLE_EQ(music._channel->pitch(), 1.5);
  EXPECT_NEAR(music.time(), Conductor::songPosition, 0.5);

  // 30 ms late in the song is 20 ms for the player: "sick", recorded as 20,
  // and weighed as a 20 ms error weighs at rate 1.
  runTo(3030);
  keyDown(kLaneKeys[0]);
  keyUp(kLaneKeys[0]);
  EXPECT_EQ(s->saveJudge.back(), "sick");
  EXPECT_DOUBLE_EQ(s->saveNotes.back()[3], 20);
  EXPECT_DOUBLE_EQ(s->accuracy, EtternaFunctions::wife3(20, 1, 1) * 100);

  // 150 ms late in the song, 100 for the player: still hittable and "bad",
  // so it weighs less than a full note but more than a miss.
  runTo(6150);
  keyDown(kLaneKeys[1]);
  keyUp(kLaneKeys[1]);
  EXPECT_EQ(s->saveJudge.back(), "bad");
  EXPECT_DOUBLE_EQ(s->saveNotes.back()[3], 100);
  const double weight = s->totalNotesHit - EtternaFunctions::wife3(20, 1, 1);
  EXPECT_LT(weight, 0);
  EXPECT_GT(weight, EtternaFunctions::missWeight);
  PlayState::songMultiplier = 1;
}

TEST_F(PlayFlowTest, GamepadPressesHitNotesUnlessAKeyWentDownThatFrame) {
  SKIP_WITHOUT_GENERATED_TREE();
  namespace Raw = kit::GamepadRaw;
  KeyBinds::gamepad = true;
  auto pad = connectPad();
  auto s = play({{1000, 0}, {1500, 1}, {2000, 3}});
  auto press = [&](int button) {
    kit::GameInput::setFakeValue(pad, button, 1);
    tick(frameMs);
    kit::GameInput::setFakeValue(pad, button, 0);
  };
  // The pad's press is judged on the frame that sees it.
  runTo(990);
  press(Raw::DPAD_LEFT);
  EXPECT_EQ(s->saveNotes.back(), (std::vector<double>{1000, 0, 0, 0}));
  EXPECT_EQ(s->saveJudge.back(), "sick");
  ASSERT_EQ(s->replayAna.anaArray.size(), 1u);
  EXPECT_EQ(s->replayAna.anaArray[0].nearestNote, (std::vector<double>{1000, 0, 0}));
  EXPECT_EQ(s->keys, (std::array<bool, 4>{})) << "pad presses leave the keyboard's lanes alone";

  // A keyboard key that went down in the same frame takes the frame: the
  // pad press is not seen (the key itself hits nothing on its empty lane).
  setSetting("ghost", true);
  runTo(1490);
  kit::GameInput::setFakeValue(pad, Raw::DPAD_DOWN, 1);
  keyDown(PxKey::RIGHT);
  tick(frameMs);
  kit::GameInput::setFakeValue(pad, Raw::DPAD_DOWN, 0);
  keyUp(PxKey::RIGHT);
  EXPECT_EQ(s->saveNotes.size(), 1u);
  EXPECT_EQ(s->replayAna.anaArray.size(), 2u);

  // The note the pad did not hit has passed: one miss. With ghost tapping
  // off a pad press on a lane without a note is another.
  setSetting("ghost", false);
  runTo(1800);
  EXPECT_EQ(PlayState::misses, 1);
  press(Raw::DPAD_UP);
  EXPECT_EQ(PlayState::misses, 2);
  EXPECT_EQ(s->saveNotes.back(), (std::vector<double>{1810, 0, 2, -166}));
  EXPECT_EQ(s->saveJudge.back(), "miss");
  EXPECT_EQ(s->replayAna.anaArray.back().hitJudge, "miss");
}

}  // namespace
}  // namespace game::test

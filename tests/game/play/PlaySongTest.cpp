#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "PlayFlowFixture.h"
#include "game/chart/Replay.h"
#include "game/chart/Song.h"
#include "game/editor/ChartingState.h"
#include "game/menus/GameOverSubstate.h"
#include "game/play/Character.h"
#include "game/play/Note.h"
#include "game/settings/KeyBinds.h"
#include "game/settings/PlayerSettings.h"
#include "platform/audio/Audio.h"
#include "platform/core/MainThread.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxGame.h"
#include "pxe/PxState.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/util/PxTimer.h"

namespace game::test {
namespace {

using pxe::PxKey;

constexpr int kLaneKeys[4] = {PxKey::LEFT, PxKey::DOWN, PxKey::UP, PxKey::RIGHT};

// Songs of the generated tree played through the whole play screen: set-up,
// countdown, the song and its end, on the engine's hand-set clock with the
// sounds on the audio layer's stepped clock.
class PlaySongTest : public PlayClockTest {
 protected:
  void SetUp() override {
    PlayClockTest::SetUp();
    frameMs = 8;
  }
  void TearDown() override {
    screen.reset();
    PlayClockTest::TearDown();
  }

  // Opens the song's normal chart with the given settings; the song's end
  // leads to an empty state.
  void open(const std::string& song, bool botplay, bool ghost) {
    setSetting("botplay", botplay);
    setSetting("ghost", ghost);
    setSetting("scrollSpeed", 1);
    PlayState::SONG = Song::loadFromJson(song, song);
    ASSERT_TRUE(PlayState::SONG);
    // The tree's holds are the opponent's; the sections that hold them are
    // handed to the player (their notes change sides) so that the player
    // holds them.
    for (SectionData section : PlayState::SONG.sections()) {
      auto entries = section.sectionNotes();
      if (std::any_of(entries.begin(), entries.end(), [](const NoteEntry& e) { return e.sustainLength() > 0; }))
        section.set("mustHitSection", !section.mustHitSection());
    }
    screen = std::make_shared<PlayState>();
    pxe::PxG::switchState(screen);
    tick(frameMs);
    ASSERT_TRUE(screen->listening());
    // The player's taps of the chart as built: those already in play and
    // those still to come.
    if (screen->notes)
      screen->notes->forEachAlive([this](const std::shared_ptr<Note>& n) { taps.push_back(n); });
    taps.insert(taps.end(), screen->unspawnNotes.begin(), screen->unspawnNotes.end());
    std::erase_if(taps, [](const auto& n) { return !n->mustPress || n->isSustainNote; });
    std::stable_sort(taps.begin(), taps.end(), [](const auto& a, const auto& b) { return a->strumTime < b->strumTime; });
  }

  std::shared_ptr<PlayState> screen;
  std::vector<std::shared_ptr<Note>> taps;
};

TEST_F(PlaySongTest, BotPlayHitsEveryNoteOfASong) {
  SKIP_WITHOUT_GENERATED_TREE();
  open("quarryclash", true, false);
  ASSERT_GT(taps.size(), 20u);
  int pieces = 0;
  for (const auto& t : taps) pieces += static_cast<int>(t->children.size());
  ASSERT_GT(pieces, 0);

  runTo(60000);
  ASSERT_TRUE(ended);
  EXPECT_FALSE(screen->listening());

  const int n = static_cast<int>(taps.size());
  EXPECT_EQ(PlayState::sicks, n);
  EXPECT_EQ(PlayState::misses + PlayState::goods + PlayState::bads + PlayState::shits, 0);
  EXPECT_EQ(screen->songScore, 350 * n);
  EXPECT_DOUBLE_EQ(screen->accuracy, 100);
  EXPECT_EQ(screen->combo, n);
  EXPECT_NEAR(screen->health, std::min(2.0, 1 + 0.04 * n), 0.04 + 1e-9);
  EXPECT_EQ(screen->saveNotes.size(), static_cast<size_t>(n + pieces));
  for (size_t i = 0; i < screen->saveNotes.size(); ++i) {
    EXPECT_EQ(screen->saveJudge[i], "sick");
    EXPECT_LT(std::abs(screen->saveNotes[i][3]), 45);
  }

  // The screen is gone and so are its listeners: a key reaches nothing.
  tick(frameMs);
  const auto recorded = screen->replayAna.anaArray.size();
  keyDown(kLaneKeys[0]);
  EXPECT_EQ(screen->replayAna.anaArray.size(), recorded);
}

TEST_F(PlaySongTest, KeysPlayASongWithEveryJudgement) {
  SKIP_WITHOUT_GENERATED_TREE();
  open("quarryclash", false, false);
  ASSERT_GT(taps.size(), 20u);

  // How far from its note each press lands, in a repeating pattern: the
  // middle of the "sick", "good", "bad" and "shit" windows (a press lands on
  // the first frame at or past its time, up to 8 ms later), mostly "sick" so
  // that the player lives. A press that could reach a neighbour in its lane
  // is made on time instead. Holds are held through their last piece.
  const double aims[] = {0, 0, 70, 0, 110, 0, -150, 0};
  const int kindOf[] = {0, 0, 1, 0, 2, 0, 3, 0};
  const char* judged[] = {"sick", "good", "bad", "shit"};
  struct Event {
    double at;
    bool down;
    int lane;
    std::shared_ptr<Note> note;  // the note a key-down aims at; none for the empty press
  };
  std::vector<Event> events;
  std::map<Note*, int> kinds;
  int counts[4] = {};
  const size_t skipped = 5;
  for (size_t i = 0; i < taps.size(); ++i) {
    if (i == skipped) continue;
    const auto& n = taps[i];
    int pick = static_cast<int>(i % 8);
    for (const auto& other : taps)
      if (other != n && other->noteData == n->noteData && std::abs(other->strumTime - (n->strumTime + aims[pick])) < 200)
        pick = 0;
    const double at = n->strumTime + aims[pick];
    kinds[n.get()] = kindOf[pick];
    counts[kindOf[pick]]++;
    events.push_back({at, true, n->noteData, n});
    events.push_back({n->children.empty() ? at : n->children.back()->strumTime + 10, false, n->noteData, nullptr});
  }
  // One press on a lane with no note near (ghost tapping is off).
  auto laneFree = [&](int lane, double t) {
    return std::none_of(taps.begin(), taps.end(), [&](const auto& n) {
      return n->noteData == lane && t > n->strumTime - 400 && t < n->strumTime + n->sustainLength + 400;
    });
  };
  bool placed = false;
  for (double t = 2000; t < 20000 && !placed; t += 250)
    for (int lane = 0; lane < 4 && !placed; ++lane)
      if (laneFree(lane, t)) {
        events.push_back({t, true, lane, nullptr});
        events.push_back({t, false, lane, nullptr});
        placed = true;
      }
  ASSERT_TRUE(placed);
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });

  for (int k = 0; k < 4; ++k) ASSERT_GT(counts[k], 0) << "every judgement is played";
  ASSERT_TRUE(std::any_of(taps.begin(), taps.end(), [](const auto& n) { return !n->children.empty(); }));

  std::map<Note*, double> offsets;
  for (const Event& e : events) {
    runTo(e.at);
    if (e.note) offsets[e.note.get()] = Conductor::songPosition - e.note->strumTime;
    key(e.down ? kit::KeyboardEvent::KEY_DOWN : kit::KeyboardEvent::KEY_UP, kLaneKeys[e.lane]);
  }
  double expectedHealth = 1;
  int expectedScore = 0;
  const double pointsOf[] = {350, 200, 0, -300};
  const double healthOf[] = {0.04, 0, -0.06, -0.1};
  runTo(60000);
  ASSERT_TRUE(ended);
  EXPECT_FALSE(screen->listening());

  // Two misses besides the "shit" presses: the skipped note, the empty press.
  EXPECT_EQ(PlayState::sicks, counts[0]);
  EXPECT_EQ(PlayState::goods, counts[1]);
  EXPECT_EQ(PlayState::bads, counts[2]);
  EXPECT_EQ(PlayState::shits, counts[3]);
  EXPECT_EQ(PlayState::misses, counts[3] + 2);
  for (int k = 0; k < 4; ++k) {
    expectedScore += static_cast<int>(pointsOf[k]) * counts[k];
    expectedHealth += healthOf[k] * counts[k];
  }
  expectedScore -= 20;
  expectedHealth -= 0.15 + 0.2;
  EXPECT_EQ(screen->songScore, expectedScore);
  EXPECT_NEAR(screen->health, expectedHealth, 1e-9);
  const int hits = counts[0] + counts[1] + counts[2] + counts[3];
  const double weights = counts[0] + 0.75 * counts[1] + 0.5 * counts[2] - counts[3];
  EXPECT_NEAR(screen->accuracy, weights / (hits + 2) * 100, 1e-9);

  // The replay: each tap with its length and the offset it was pressed at,
  // each held piece with length -1, the two misses at minus the safe zone.
  int tapEntries = 0, pieceEntries = 0, missEntries = 0;
  for (size_t i = 0; i < screen->saveNotes.size(); ++i) {
    const auto& e = screen->saveNotes[i];
    const std::string& j = screen->saveJudge[i];
    if (j == "miss") {
      ++missEntries;
      EXPECT_EQ(e[3], -166);
      continue;
    }
    if (e[1] == -1) {
      ++pieceEntries;
      continue;
    }
    ++tapEntries;
    auto it = std::find_if(taps.begin(), taps.end(), [&](const auto& n) { return n->strumTime == e[0] && n->noteData == e[2]; });
    ASSERT_NE(it, taps.end());
    EXPECT_EQ(j, judged[kinds[it->get()]]) << "note at " << e[0];
    EXPECT_DOUBLE_EQ(e[3], offsets[it->get()]);
    EXPECT_EQ(e[1], (*it)->sustainLength);
  }
  EXPECT_EQ(tapEntries, hits);
  EXPECT_EQ(missEntries, 2);
  int pieces = 0;
  for (const auto& t : taps) pieces += static_cast<int>(t->children.size());
  EXPECT_EQ(pieceEntries, pieces);
  EXPECT_EQ(screen->replayAna.anaArray.size(), static_cast<size_t>(hits + 1));
  EXPECT_EQ(std::count_if(screen->replayAna.anaArray.begin(), screen->replayAna.anaArray.end(),
                          [](const Ana& a) { return a.hitJudge == "shit" && a.nearestNote.empty(); }),
            1);
}

TEST_F(PlaySongTest, PausingInTheCountdownStopsItsTimerAndTheClock) {
  SKIP_WITHOUT_GENERATED_TREE();
  open("quarryclash", false, true);
  // Before the countdown begins the pause key does nothing.
  keyDown(PxKey::ESCAPE);
  tick(frameMs);
  keyUp(PxKey::ESCAPE);
  EXPECT_EQ(screen->subState, nullptr);

  ASSERT_TRUE(tickUntil([&] { return screen->startedCountdown; }, "the countdown"));
  for (int i = 0; i < 30; ++i) tick(frameMs);
  ASSERT_TRUE(screen->startTimer && !screen->startTimer->finished);
  pressPause();
  ASSERT_TRUE(screen->subState);
  EXPECT_FALSE(screen->startTimer->active);
  const double at = Conductor::songPosition;
  const int loops = screen->startTimer->_loopsCounter;
  for (int i = 0; i < 200; ++i) tick(frameMs);
  EXPECT_EQ(Conductor::songPosition, at);
  EXPECT_EQ(screen->startTimer->_loopsCounter, loops);

  keyDown(PxKey::ENTER);
  tick(frameMs);
  keyUp(PxKey::ENTER);
  EXPECT_TRUE(screen->startTimer->active);
  EXPECT_FALSE(screen->paused);
  EXPECT_EQ(Conductor::songPosition, at) << "no resync in the countdown";
  runTo(500);
  EXPECT_TRUE(screen->songStarted);
}

TEST_F(PlaySongTest, TheEditorAndResetKeysLeaveThePlay) {
  SKIP_WITHOUT_GENERATED_TREE();
  struct Case {
    int key;
    double at;  // song position; negative: in the countdown
    bool resetButton;
    const char* outcome;  // "editor", "game over" or "nothing"
  };
  const Case cases[] = {
      {PxKey::SEVEN, -500, false, "nothing"},
      {PxKey::SEVEN, 1000, false, "editor"},
      {PxKey::R, 1000, false, "nothing"},
      {PxKey::R, 1000, true, "game over"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " at " << c.at);
    setSetting("resetButton", c.resetButton);
    open("quarryclash", false, true);
    ASSERT_TRUE(tickUntil([&] { return screen->startedCountdown; }, "the countdown"));
    runTo(c.at);
    keyDown(c.key);
    tick(frameMs);
    keyUp(c.key);
    const std::string outcome = c.outcome;
    auto requested = harness->game->_requestedState;
    EXPECT_EQ(std::dynamic_pointer_cast<ChartingState>(requested) != nullptr, outcome == "editor");
    EXPECT_EQ(screen->listening(), outcome != "editor");
    EXPECT_EQ(screen->cannotDie, outcome == "editor");
    EXPECT_EQ(std::dynamic_pointer_cast<GameOverSubstate>(screen->subState) != nullptr, outcome == "game over");
    if (outcome == "game over") { EXPECT_TRUE(PlayState::boyfriend && PlayState::boyfriend->stunned); }
    harness->game->_requestedState = harness->game->_state;
    screen.reset();
    taps.clear();
  }
}

TEST_F(PlaySongTest, ARestartInMidSongMissesNothingItSkipped) {
  SKIP_WITHOUT_GENERATED_TREE();
  PlayState::startTime = 10000;
  open("quarryclash", false, false);
  runTo(11500);
  EXPECT_TRUE(screen->songStarted);
  EXPECT_EQ(PlayState::misses, 0);
  EXPECT_DOUBLE_EQ(screen->health, 1);
  EXPECT_GE(Conductor::songPosition, 11500);
}

}  // namespace
}  // namespace game::test

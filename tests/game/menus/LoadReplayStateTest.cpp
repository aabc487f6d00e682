#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <stdlib.h>

#include "OverlayFixture.h"
#include "game/chart/Replay.h"
#include "game/menus/LoadReplayState.h"
#include "platform/app/Alert.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "pxe/text/PxText.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;
using pxe::PxKey;

// Replays are read from the copy's own replay folder.
class LoadReplayTest : public MirroredTreeTest {
 protected:
  void writeReplay(const std::string& name, const ReplayData& data) {
    std::ofstream(root / "assets" / "replays" / name, std::ios::binary) << data.toText();
  }
  static ReplayData replayOf(const std::string& song, int diff) {
    ReplayData d;
    d.songName = song;
    d.songDiff = diff;
    d.replayGameVer = Replay::version;
    d.timestamp = "2026-12-01 10:00:00";
    return d;
  }
  std::shared_ptr<LoadReplayState> open() { return openState(std::make_shared<LoadReplayState>()); }
  static std::vector<std::string> rows(const LoadReplayState& s) {
    std::vector<std::string> out;
    for (const auto& row : *s.grpControls->members)
      if (row) out.push_back(row->text);
    return out;
  }
};


TEST_F(LoadReplayTest, RowsListTheNewestFirstWithTheirDetails) {
  SKIP_WITHOUT_MIRRORED_TREE();
  writeReplay("replay-calvorne-time1000.brelReplay", replayOf("calvorne", 2));
  // A song whose name holds "time" is cut at the last "-time".
  writeReplay("replay-overtime-time61000.brelReplay", replayOf("overtime", 0));
  writeReplay("replay-calvorne-time1000x.brelReplay", replayOf("calvorne", 3));
  std::ofstream(root / "assets" / "replays" / "desktop.ini") << "[.ShellClassInfo]";
  auto screen = open();
  EXPECT_EQ(rows(*screen)[0], "replay-overtime- EASY");
  // Equal times keep their listing order; either way both are there.
  const auto r = rows(*screen);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_TRUE((r[1] == "replay-calvorne- HARD" && r[2] == "replay-calvorne- RERI") ||
              (r[2] == "replay-calvorne- HARD" && r[1] == "replay-calvorne- RERI"));
  EXPECT_EQ(r[3], "desktop.ini NORMAL") << "an unreadable file reads as the default record, listed last";
  EXPECT_EQ(screen->poggerDetails->text(),
            "Replay Details - \nDate Created: 2026-12-01 10:00:00\nSong: overtime\nReplay Version: 1.2 (Latest)\n");
  struct Step {
    int key;
    int selected;
  };
  for (const Step s : {Step{PxKey::UP, 3}, Step{PxKey::DOWN, 0}, Step{PxKey::DOWN, 1}}) {
    tap(s.key);
    EXPECT_EQ(screen->curSelected, s.selected);
  }
}

TEST_F(LoadReplayTest, AnEmptyFolderListsNoReplaysAndAcceptDoesNothing) {
  SKIP_WITHOUT_MIRRORED_TREE();
  auto screen = open();
  EXPECT_EQ(rows(*screen), std::vector<std::string>{"No Replays..."});
  tap(PxKey::ENTER);
  EXPECT_EQ(requested(), screen);
  EXPECT_FALSE(PlayState::loadRep);
  EXPECT_TRUE(alerts.empty());
}

TEST_F(LoadReplayTest, AcceptLoadsTheReplayAndItsChart) {
  SKIP_WITHOUT_MIRRORED_TREE();
  writeReplay("replay-calvorne-time1000.brelReplay", replayOf("calvorne", 2));
  open();
  keyDown(PxKey::ENTER);
  tick(frameMs);
  keyUp(PxKey::ENTER);
  EXPECT_TRUE(std::dynamic_pointer_cast<PlayState>(requested()));
  EXPECT_TRUE(alerts.empty()) << alerts.front();
  EXPECT_TRUE(PlayState::loadRep);
  ASSERT_TRUE(PlayState::rep);
  EXPECT_EQ(PlayState::rep->replay.songName, "calvorne");
  EXPECT_EQ(PlayState::SONG.song().empty(), false);
  EXPECT_EQ(PlayState::storyDifficulty, 2);
  EXPECT_EQ(PlayState::storyWeek, 0) << "a song outside the week table";
  EXPECT_FALSE(PlayState::isStoryMode);
  harness->game->_requestedState = std::make_shared<pxe::PxState>();
}

TEST_F(LoadReplayTest, AReplayThatCannotBePlayedLeavesNoReplayBehind) {
  SKIP_WITHOUT_MIRRORED_TREE();
  struct Case {
    const char* name;
    ReplayData data;
    const char* alert;  // empty: none
  };
  ReplayData outdated = replayOf("calvorne", 2);
  outdated.replayGameVer = "1.1";
  ReplayData noChart = replayOf("no such song", 1);
  ReplayData smGone = replayOf("gone", 1);
  smGone.sm = true;
  smGone.chartPath = (root / "assets" / "sm" / "nothing-here" / "converted.json").string();
  ReplayData smUnread = replayOf("not there", 1);
  smUnread.sm = true;
  fs::create_directories(root / "assets" / "replays" / "smsong");
  smUnread.chartPath = (root / "assets" / "replays" / "smsong" / "converted.json").string();
  const Case cases[] = {
      {"outdated", outdated, ""},
      {"missing chart", noChart, "Replays: Failed to load the song! Does the JSON exist?"},
      {"StepMania folder gone", smGone, "SM Replays: The SM file in this replay does not exist!"},
      {"StepMania file unreadable", smUnread, "SM Replays: Make sure that the SM file is called "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(root / "assets" / "replays"))
      if (e.path().filename() != "smsong") fs::remove(e.path());
    writeReplay("replay-x-time1000.brelReplay", c.data);
    alerts.clear();
    auto screen = open();
    tap(PxKey::ENTER);
    EXPECT_EQ(requested(), screen) << "the screen stays";
    EXPECT_FALSE(PlayState::loadRep);
    EXPECT_EQ(PlayState::rep, nullptr);
    if (*c.alert) {
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0].rfind(c.alert, 0), 0u) << alerts[0];
    } else {
      EXPECT_TRUE(alerts.empty());
    }
  }
}

TEST_F(LoadReplayTest, BackLeadsToTheOptions) {
  SKIP_WITHOUT_MIRRORED_TREE();
  open();
  keyDown(PxKey::ESCAPE);
  tick(frameMs);
  keyUp(PxKey::ESCAPE);
  ASSERT_TRUE(requested());
  EXPECT_EQ(requested()->classInfo().name(), "game.settings.OptionsMenu");
  harness->game->_requestedState = std::make_shared<pxe::PxState>();
}

TEST_F(LoadReplayTest, AReplayPlaysBackToTheSameJudgements) {
  SKIP_WITHOUT_MIRRORED_TREE();
  constexpr int kLaneKeys[4] = {PxKey::LEFT, PxKey::DOWN, PxKey::UP, PxKey::RIGHT};
  const std::vector<ChartNote> chart = {{1000, 0}, {1500, 1}, {2000, 2}, {2500, 3}, {3000, 0}, {3500, 1}};
  auto clear = [] {
    PlayState::sicks = PlayState::goods = PlayState::bads = PlayState::shits = PlayState::misses = 0;
    PlayState::highestCombo = 0;
  };

  // The player's own play: sick, good, bad, shit (early), the fifth note
  // left to pass, the last a little late.
  clear();
  auto first = play(chart, 4500);
  const std::pair<double, int> presses[] = {{1000, 0}, {1570, 1}, {2110, 2}, {2350, 3}, {3530, 1}};
  for (const auto& [at, lane] : presses) {
    runTo(at);
    keyDown(kLaneKeys[lane]);
    tick(frameMs);
    keyUp(kLaneKeys[lane]);
  }
  runTo(5000);
  ASSERT_FALSE(first->saveNotes.empty());

  // The song's own end wrote its replay; the list is to hold only the one
  // made here.
  fs::remove_all(root / "assets" / "replays");
  fs::create_directories(root / "assets" / "replays");
  ReplayData record = replayOf("calvorne", 2);
  record.songNotes = first->saveNotes;
  record.songJudgements = first->saveJudge;
  writeReplay("replay-calvorne-time1000.brelReplay", record);
  harness->game->_requestedState = std::make_shared<pxe::PxState>();
  tick(frameMs);

  // Loaded through the list, then played back with no key pressed.
  open();
  keyDown(PxKey::ENTER);
  tick(frameMs);
  keyUp(PxKey::ENTER);
  ASSERT_TRUE(std::dynamic_pointer_cast<PlayState>(requested()));
  ASSERT_TRUE(PlayState::loadRep);
  ASSERT_TRUE(PlayState::rep);
  EXPECT_EQ(PlayState::rep->replay.songNotes, first->saveNotes);
  clear();
  ended = false;
  // What the play screen's creation sets for a replay (this test screen
  // skips that creation to play its own chart).
  PlayStateChangeables::useDownscroll = PlayState::rep->replay.isDownscroll;
  PlayStateChangeables::safeFrames = PlayState::rep->replay.sf;
  PlayStateChangeables::botPlay = true;
  auto again = play(chart, 4500);
  // Every note of the song, held past its removal.
  auto notes = again->unspawnNotes;
  for (const auto& n : *again->notes->members)
    if (n) notes.push_back(n);
  runTo(5000);
  // Each note takes the judgement the replay recorded for it; the one the
  // player let pass is left alone as a miss.
  ASSERT_EQ(first->saveNotes.size(), first->saveJudge.size());
  for (size_t i = 0; i < first->saveNotes.size(); ++i) {
    const double time = first->saveNotes[i][0];
    SCOPED_TRACE(time);
    auto note = std::find_if(notes.begin(), notes.end(), [&](const auto& n) { return n->strumTime == time; });
    ASSERT_NE(note, notes.end());
    EXPECT_EQ((*note)->rating, first->saveJudge[i]);
  }
  EXPECT_NE(std::find(first->saveJudge.begin(), first->saveJudge.end(), "miss"), first->saveJudge.end());
}

}  // namespace
}  // namespace game::test

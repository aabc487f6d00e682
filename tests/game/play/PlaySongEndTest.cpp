/*
 * Drives a play screen to the end of its song and checks what is kept and which screen comes next,
 * in free play, story weeks, offset tests and replay playback. Each test sets the static state of
 * PlayState, brings up a screen with one played note, calls endSong by hand and reads the results
 * from the high scores, the save slot, the replay folder and the log. A requested screen change
 * takes effect only on a later tick, so the tests tick before they look at where the song went.
 * PlayState, Replay, Highscore and the settings are shared by the whole program, so the fixtures
 * set them anew before each test and put several of them back after it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../../platform/video/VideoClips.h"
#include "PlayFlowFixture.h"
#include "game/chart/Highscore.h"
#include "game/chart/Replay.h"
#include "game/chart/Song.h"
#include "game/settings/OptionsMenu.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/MP4Handler.h"
#include "game/shell/WebmHandler.h"
#include "game/shell/Main.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "pxe/PxSprite.h"

namespace game::test {

// The results overlay as the song end finds it by name.
struct EndResults : pxe::PxSubState {
  KIT_CLASS(EndResults)
};
// The name bound here is the one the results test writes into resultsScreenClass; the two strings
// must stay equal.
KIT_BIND(EndResults, pxe::PxSubState, "game.test.EndResults") {}

namespace {

namespace fs = std::filesystem;

// The song end of a play screen over a chart made in code, with the replay
// folder in a scratch asset tree and the high scores empty.
class PlaySongEndTest : public PlayClockTest {
 protected:
  // The scratch root is set before the replay folder is given as an empty path, and the tests then
  // look for replays under assets/replays of that root. The folder in use before is kept so that
  // TearDown can put it back.
  void SetUp() override {
    PlayClockTest::SetUp();
    // The process id keeps test programs running side by side out of each other's folder; the
    // removal after it clears what an earlier run with the same id may have left.
    root = fs::temp_directory_path() / ("play-song-end-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "assets" / "replays");
    kit::Assets::setRoot(root);
    previousReplays = Replay::setFolder({});
    // A fixed time, so whatever the replay code takes from this clock is the same in every run.
    Replay::clock = [] { return int64_t{1700000000123}; };
    // These tables are static, so a score from an earlier test would otherwise still stand and
    // could pass for the one under test.
    Highscore::songScores.clear();
    Highscore::songCombos.clear();
    setSetting("botplay", false);
    setSetting("scoreScreen", false);
    // The sink captures this fixture and fills `logged`, which logSays searches. It must not
    // outlive the fixture, hence the restore in TearDown.
    previousSink = kit::setLogSink([this](kit::LogLevel, std::string_view line) { logged.emplace_back(line); });
  }
  // The log sink goes first because it points into this object. The scratch tree goes last, once
  // the base fixture has let go of the play screen.
  void TearDown() override {
    kit::setLogSink(previousSink);
    // A story test leaves a lambda here that refers to a local vector of its loop, gone by now; a
    // later call through it would write to dead memory.
    PlayState::unlockNextWeek = nullptr;
    PlayState::resultsScreenClass = "ResultsScreen";
    Replay::clock = nullptr;
    Replay::setFolder(previousReplays);
    PlayClockTest::TearDown();
    fs::remove_all(root);
  }

  // A play screen of `song` that has just played one note, ready to end.
  std::shared_ptr<FlowState> screenOf(const std::string& song) {
    // The name is pasted into the JSON unescaped, so it may hold slashes, dots and colons but no
    // quote or backslash.
    PlayState::SONG = Song::parseJSONshit(R"({"song": {"song": ")" + song + R"(", "validScore": true, "speed": 2}})");
    auto s = std::make_shared<FlowState>();
    // Chart and length are given before the screen is requested, so they are in place when the
    // tick below starts it.
    s->chart = {{1000, 0}};
    s->songMs = 4000;
    harness->game->_requestedState = s;
    tick(frameMs);
    // Score, accuracy and judgements are filled in after the tick, once the screen is up, so
    // endSong finds exactly these numbers and not what starting the song left behind.
    s->songScore = 4200;
    s->accuracy = 100;
    PlayState::sicks = 1;
    s->saveNotes = {{1000, 0, 0, 0, 3}};
    s->saveJudge = {"sick"};
    return s;
  }

  // True when any line logged since SetUp contains the words; the match is on a part of the line
  // and heeds case.
  bool logSays(const std::string& words) const {
    for (const auto& line : logged)
      if (line.find(words) != std::string::npos) return true;
    return false;
  }

  fs::path root;
  fs::path previousReplays;
  std::vector<std::string> logged;
  kit::LogSink previousSink;
};

TEST_F(PlaySongEndTest, FreePlayKeepsScoreAndRankWritesTheReplayAndGoesToTheMenu) {
  auto s = screenOf("Quarry Clash");
  s->endSong();
  // The high scores are keyed by a reworked name: "Quarry Clash" is looked up as "Quarryclash",
  // without the space and with the second word in lower case.
  EXPECT_EQ(Highscore::getScore("Quarryclash", 1), 4200);
  EXPECT_FALSE(Highscore::getCombo("Quarryclash", 1).empty());

  // A path of "na" means that no replay file was written, as the test with the blocked folder
  // shows.
  ASSERT_NE(PlayState::rep->path, "na");
  EXPECT_TRUE(fs::exists(Replay::folder() / PlayState::rep->path));
  auto back = Replay::LoadReplay(PlayState::rep->path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->replay.songName, "Quarry Clash");
  EXPECT_EQ(back->replay.songNotes, s->saveNotes);
  EXPECT_EQ(back->replay.songJudgements, s->saveJudge);

  // No story unlocks in free play; the key listeners are gone.
  for (const char* flag : {"drellwinterUnlocked", "calvorneUnlocked", "tesvanilUnlocked"})
    EXPECT_FALSE(SaveSlotData::readBool(flag)) << flag;
  EXPECT_FALSE(s->canPause);
  // endSong only asks for the next screen; this frame carries the change out, and `ended` is read
  // after it.
  tick(frameMs);
  EXPECT_TRUE(ended);
}

// The song name holds both separators and parent steps. Only the file name may be changed for it:
// the replay read back still carries the name as the chart gave it.
TEST_F(PlaySongEndTest, AReplayNameThatWouldLeaveTheFolderIsWrittenInsideIt) {
  auto s = screenOf("../../a/b:c");
  s->endSong();
  ASSERT_NE(PlayState::rep->path, "na");
  const fs::path file = Replay::folder() / PlayState::rep->path;
  // canonical resolves every ".." and link and throws if the file does not exist, so equality here
  // means the file is there and lies directly in the folder, not in one below it.
  EXPECT_EQ(fs::canonical(file).parent_path(), fs::canonical(Replay::folder()));
  auto back = Replay::LoadReplay(PlayState::rep->path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->replay.songName, "../../a/b:c");
  EXPECT_EQ(back->replay.songNotes, s->saveNotes);
}

// A plain file in place of the folder makes opening a path below it fail even for a user whom
// permissions would not stop. The score must be kept and the menu reached all the same.
TEST_F(PlaySongEndTest, AReplayThatCannotBeWrittenStillKeepsTheScoreAndMovesOn) {
  fs::remove_all(root / "assets" / "replays");
  std::ofstream(root / "assets" / "replays") << "a file where the folder should be";
  auto s = screenOf("Tovel");
  s->endSong();
  EXPECT_EQ(PlayState::rep->path, "na");
  EXPECT_TRUE(logSays("could not be written"));
  EXPECT_EQ(Highscore::getScore("Tovel", 1), 4200);
  tick(frameMs);
  EXPECT_TRUE(ended);
}

// The replay switch and the scroll speed are set before the screen starts, the other two after it,
// so endSong meets all of them changed. Afterwards the speed is 1 again, and botPlay and
// useDownscroll are false.
TEST_F(PlaySongEndTest, APlayedBackReplayWritesNothingAndPutsTheSwitchesBack) {
  PlayState::loadRep = true;
  PlayStateChangeables::scrollSpeed = 2.5;
  auto s = screenOf("Tovel");
  PlayStateChangeables::botPlay = true;
  PlayStateChangeables::useDownscroll = true;
  s->endSong();
  EXPECT_TRUE(fs::is_empty(root / "assets" / "replays"));
  EXPECT_EQ(PlayStateChangeables::scrollSpeed, 1);
  EXPECT_FALSE(PlayStateChangeables::botPlay);
  EXPECT_FALSE(PlayStateChangeables::useDownscroll);
}

// The cap is set both in Main and in the settings. A cap of 300 comes down to 290, while 240 is
// already below the limit and stays as it is.
TEST_F(PlaySongEndTest, AFrameRateCapAboveTheLimitComesDownToIt) {
  const std::pair<double, double> cases[] = {{300, 290}, {240, 240}};
  for (const auto& [saved, after] : cases) {
    Main::setFPSCap(saved);
    setSetting("fpsCap", saved);
    auto s = screenOf("Tovel");
    s->endSong();
    EXPECT_EQ(Main::getFPSCap(), after) << saved;
  }
}

TEST_F(PlaySongEndTest, TheResultsScreenOpensOverTheSongWhenAskedFor) {
  EndResults::staticClass();
  PlayState::resultsScreenClass = "game.test.EndResults";
  setSetting("scoreScreen", true);
  auto s = screenOf("Tovel");
  s->endSong();
  // The overlay may still be only requested or already be open, depending on how far the screen
  // has got, so either place counts.
  EXPECT_TRUE(std::dynamic_pointer_cast<EndResults>(s->_requestedSubState ? s->_requestedSubState : s->subState));
  EXPECT_TRUE(s->paused);
  EXPECT_FALSE(PlayState::inResults);
  // inResults is still false right after endSong and turns true only some frames later. The bound
  // of 110 frames makes a failure end the loop instead of hanging the test.
  for (int i = 0; i < 110 && !PlayState::inResults; ++i) tick(frameMs);
  EXPECT_TRUE(PlayState::inResults);
  EXPECT_FALSE(ended);
}

// No class bears this name, so the lookup finds nothing to open. The score screen setting is on,
// yet the song must not stay stuck waiting for an overlay.
TEST_F(PlaySongEndTest, WithoutAResultsScreenTheSongGoesToTheMenu) {
  PlayState::resultsScreenClass = "game.test.NoSuchResults";
  setSetting("scoreScreen", true);
  auto s = screenOf("Tovel");
  s->endSong();
  tick(frameMs);
  EXPECT_TRUE(ended);
}

// Story mode and a playlist are set on purpose: the offset test must win over them. The song is
// one that would set an unlock flag in a story, and both the flag and the two playlist entries
// have to stay untouched.
TEST_F(PlaySongEndTest, AnOffsetTestGoesToTheOptionsAndSavesTheOffsetOnly) {
  PlayState::offsetTesting = true;
  PlayState::isStoryMode = true;
  PlayState::storyPlaylist = {"drellwinter", "calvorne"};
  auto s = screenOf("drellwinter");
  s->curSong = "drellwinter";
  s->offsetTest = 37;
  s->endSong();
  EXPECT_FALSE(PlayState::offsetTesting);
  EXPECT_EQ(SaveSlotData::readFloat("offset"), 37);
  EXPECT_FALSE(SaveSlotData::readBool("drellwinterUnlocked"));
  EXPECT_EQ(PlayState::storyPlaylist.size(), 2u);
  // Looked at before any tick, while the options menu is only requested, so the test does not have
  // to run that menu.
  EXPECT_TRUE(std::dynamic_pointer_cast<OptionsMenu>(harness->game->_requestedState));
}

// Story songs: the week's totals, the unlock flags and where each one leads,
// with the charts of the generated tree.
class PlayStoryEndTest : public PlaySongEndTest {
 protected:
  // The base SetUp has already pointed the assets at the scratch tree; useGeneratedTree then moves
  // them to the real charts. When it cannot, the skip leaves this method early with previousDir
  // still empty.
  void SetUp() override {
    PlaySongEndTest::SetUp();
    if (!useGeneratedTree()) GTEST_SKIP() << "the generated asset tree is not built";
    // The replays of these songs stay in the scratch folder, out of the tree.
    Replay::setFolder(root / "assets" / "replays");
    previousDir = fs::current_path();
    // Videos are found from the working directory, as the game runs.
    fs::current_path(kit::Assets::root());
    PlayState::rep = nullptr;
    PlayState::isStoryMode = true;
    PlayState::storyWeek = 1;
  }
  void TearDown() override {
    // TearDown runs after a skipped SetUp too, and changing to an empty path would throw.
    if (!previousDir.empty()) fs::current_path(previousDir);
    PlaySongEndTest::TearDown();
  }
  fs::path previousDir;
};

// Each case is one song of a week: the flags before it, the flags expected after it, and the next
// chart or, when that is empty, the end of the week. All cases share the same static state, so the
// loop sets it afresh every time.
TEST_F(PlayStoryEndTest, EachFinishedSongSetsItsUnlocksAndLeadsOn) {
  enum class Then { Cutscene, EndCutscene, NextSongTimer, Menu };
  struct Case {
    std::string song;
    std::vector<std::string> playlist;
    int difficulty;
    std::map<std::string, bool> before;
    bool reriMode;
    std::map<std::string, bool> after;
    std::string nextChart;
    Then then;
  };
  // The first two calvorne rows show the chain: with drellwinterUnlocked false its own flag stays
  // false, with it true the flag is set. The two yorvane rows both use up swordUnlocked, but only
  // the one with reriMode sets reriBeaten.
  const Case cases[] = {
      {"drellwinter", {"drellwinter", "calvorne", "ostrand"}, 2, {}, false,
       {{"drellwinterUnlocked", true}}, "calvorne", Then::Cutscene},
      {"calvorne", {"calvorne", "ostrand"}, 2, {{"drellwinterUnlocked", false}}, false,
       {{"calvorneUnlocked", false}}, "ostrand", Then::Cutscene},
      {"calvorne", {"calvorne", "ostrand"}, 0, {{"drellwinterUnlocked", true}}, false,
       {{"calvorneUnlocked", true}}, "ostrand", Then::Cutscene},
      {"ostrand", {"ostrand"}, 2, {{"drellwinterUnlocked", true}, {"calvorneUnlocked", true}}, false,
       {{"ostrandUnlocked", true}, {"week2", true}}, "", Then::EndCutscene},
      {"tesvanil", {"tesvanil", "morquell", "peltrisk"}, 1, {}, false,
       {{"tesvanilUnlocked", true}}, "morquell", Then::NextSongTimer},
      {"morquell", {"morquell", "peltrisk"}, 1, {{"tesvanilUnlocked", false}}, false,
       {{"morquellUnlocked", false}}, "peltrisk", Then::NextSongTimer},
      {"peltrisk", {"peltrisk"}, 1, {}, false, {{"peltriskUnlocked", true}, {"swordLight", true}}, "", Then::Menu},
      {"yorvane", {"yorvane"}, 2, {{"swordUnlocked", true}}, false,
       {{"yorvaneUnlocked", true}, {"swordUnlocked", false}, {"reriBeaten", false}}, "", Then::Menu},
      {"yorvane", {"yorvane"}, 3, {{"swordUnlocked", true}}, true,
       {{"yorvaneUnlocked", true}, {"swordUnlocked", false}, {"reriBeaten", true}}, "", Then::Menu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.song + " on difficulty " + std::to_string(c.difficulty));
    // Settings carry over from case to case, so every flag is cleared before the case's own
    // starting values go in.
    for (const char* flag : {"drellwinterUnlocked", "calvorneUnlocked", "ostrandUnlocked", "week2", "tesvanilUnlocked",
                             "morquellUnlocked", "peltriskUnlocked", "swordLight", "yorvaneUnlocked", "swordUnlocked",
                             "reriBeaten"})
      setSetting(flag, false);
    for (const auto& [flag, value] : c.before) setSetting(flag, value);
    PlayState::storyPlaylist = c.playlist;
    PlayState::storyDifficulty = c.difficulty;
    PlayState::campaignScore = 1000;
    PlayState::campaignMisses = 2;
    std::vector<int32_t> unlockedAfter;
    PlayState::unlockNextWeek = [&unlockedAfter](int32_t week) { unlockedAfter.push_back(week); };
    // A case that ended on the menu leaves this true, which would let a later menu case pass
    // without getting there.
    ended = false;

    auto s = screenOf(c.song);
    s->curSong = c.song;
    s->isReriMode = c.reriMode;
    // Set after the screen is up. The week's misses become 2 + 3 = 5, and its score 1000 + 4200 =
    // 5200.
    PlayState::misses = 3;
    s->endSong();

    for (const auto& [flag, value] : c.after) EXPECT_EQ(SaveSlotData::readBool(flag), value) << flag;
    EXPECT_EQ(PlayState::campaignScore, 5200);
    EXPECT_EQ(PlayState::campaignMisses, 5);
    // The finished song is taken off the front; the rest keeps its order.
    EXPECT_EQ(PlayState::storyPlaylist, std::vector<std::string>(c.playlist.begin() + 1, c.playlist.end()));
    if (!c.nextChart.empty()) {
      EXPECT_EQ(PlayState::SONG.song(), c.nextChart);
      // screenOf left this at 1, so zero shows that the counts were cleared for the next song.
      EXPECT_EQ(PlayState::sicks, 0);
      EXPECT_EQ(PlayState::prevCamFollow, s->camFollow);
      EXPECT_TRUE(unlockedAfter.empty());
    } else {
      // The last song of a week reports the week exactly once, with the storyWeek of 1 from SetUp,
      // and stores the week's total under the difficulty played.
      EXPECT_EQ(unlockedAfter, std::vector<int32_t>{1});
      EXPECT_EQ(Highscore::getWeekScore(1, c.difficulty), 5200);
    }
    switch (c.then) {
      // Both kinds show a video over a black box and are checked alike; where the video leads
      // afterwards is not followed here.
      case Then::Cutscene:
      case Then::EndCutscene:
        EXPECT_TRUE(s->inCutscene);
        ASSERT_TRUE(s->blackBox);
        EXPECT_EQ(s->blackBox->width(), pxe::PxG::width * 9);
        ASSERT_TRUE(s->video);
        // Ended here, so that it starts nothing in the next case.
        s->video->finishCallback = nullptr;
        s->video->finishVideo();
        break;
      case Then::NextSongTimer:
        EXPECT_FALSE(s->inCutscene);
        tick(frameMs);
        EXPECT_EQ(pxe::PxG::state(), s) << "the next song waits a second";
        // Runs until the timer has changed the screen, at most 110 frames. The cast below then
        // tells a new play screen from the menu, which would also differ from `s`.
        for (int i = 0; i < 110 && pxe::PxG::state() == s; ++i) tick(frameMs);
        EXPECT_NE(pxe::PxG::state(), s);
        EXPECT_TRUE(std::dynamic_pointer_cast<PlayState>(pxe::PxG::state()));
        break;
      case Then::Menu:
        tick(frameMs);
        EXPECT_TRUE(ended);
        break;
    }
    // Leave this screen before the next case (its video or timer with it).
    harness->game->_requestedState = std::make_shared<pxe::PxState>();
    tick(frameMs);
    // Runs what is still queued for the main thread, so that nothing from this case's video
    // arrives during the next one.
    kit::runMainThreadTasks();
  }
}

// The first week's videos come from the tree and lead on to the next song;
// a video that cannot be played goes on to it as well.
TEST_F(PlayStoryEndTest, AWeekVideoLeadsOnToTheNextSongAndSoDoesABrokenOne) {
  if (!videotest::Clips::haveFfmpeg()) GTEST_SKIP() << "no video decoding on this machine";
  for (const std::string video : {"cut2", "no-such-video"}) {
    SCOPED_TRACE(video);
    PlayState::SONG = Song::loadFromJson("calvorne-hard", "calvorne");
    auto s = std::make_shared<FlowState>();
    s->songMs = 2000;
    harness->game->_requestedState = s;
    tick(frameMs);
    s->playCutscene(video);
    EXPECT_TRUE(s->inCutscene);
    // A cast that yields null also differs from `s`, so the second half of the condition is
    // needed: a screen of another kind in between does not count as the next song.
    const bool onward = videotest::pumpUntil([&] {
      tick(8);
      return std::dynamic_pointer_cast<PlayState>(pxe::PxG::state()) != s &&
             std::dynamic_pointer_cast<PlayState>(pxe::PxG::state()) != nullptr;
    });
    EXPECT_TRUE(onward) << "the next song did not start";
    harness->game->_requestedState = std::make_shared<pxe::PxState>();
    tick(frameMs);
  }
}


// The second song has no chart in the tree. The finished song's unlock must still be saved, and
// the week then ends on the menu instead of starting a song without a chart.
TEST_F(PlayStoryEndTest, AWeekWhoseNextChartCannotBeReadEndsOnTheMenu) {
  PlayState::storyPlaylist = {"tesvanil", "no-such-song"};
  auto s = screenOf("tesvanil");
  s->curSong = "tesvanil";
  s->endSong();
  EXPECT_TRUE(SaveSlotData::readBool("tesvanilUnlocked"));
  EXPECT_TRUE(logSays("cannot be read"));
  tick(frameMs);
  EXPECT_TRUE(ended);
}

// The next song of a week comes in the difficulty the week is played on,
// each of the four from a chart of its own.
TEST_F(PlaySongEndTest, TheNextSongOfAWeekIsReadInTheWeeksDifficulty) {
  const fs::path folder = root / "assets" / "data" / "ferrowyn";
  fs::create_directories(folder);
  const std::pair<int, const char*> charts[] = {{0, "-easy"}, {1, ""}, {2, "-hard"}, {3, "-hell"}};
  // Each chart carries its file's suffix in its song name, so the name tells which file was read:
  // difficulty 2 must load ferrowyn-hard.json and give "ferrowyn-hard", difficulty 1 the file
  // without a suffix.
  for (const auto& [difficulty, suffix] : charts)
    std::ofstream(folder / (std::string("ferrowyn") + suffix + ".json"))
        << R"({"song": {"song": "ferrowyn)" << suffix << R"(", "bpm": 120, "speed": 2, "notes": []}})";
  PlayState::isStoryMode = true;
  for (const auto& [difficulty, suffix] : charts) {
    SCOPED_TRACE(testing::Message() << "difficulty " << difficulty);
    PlayState::storyPlaylist = {"tesvanil", "ferrowyn"};
    PlayState::storyDifficulty = difficulty;
    auto s = screenOf("tesvanil");
    s->curSong = "tesvanil";
    s->endSong();
    ASSERT_TRUE(PlayState::SONG);
    EXPECT_EQ(PlayState::SONG.song(), std::string("ferrowyn") + suffix);
    // An empty screen replaces the finished one, so each difficulty starts without the last play
    // screen.
    harness->game->_requestedState = std::make_shared<pxe::PxState>();
    tick(frameMs);
  }
  PlayState::isStoryMode = false;
}

// A background video lies under the three characters and waits for the
// song's start; one that cannot be played is taken away and the song goes on.
TEST_F(PlayStoryEndTest, ABackgroundVideoGoesUnderTheCharactersAndABrokenOneLeavesTheSong) {
  if (!videotest::Clips::haveFfmpeg()) GTEST_SKIP() << "no video decoding on this machine";
  for (const std::string source : {"", "assets/videos/no-such-video.webm"}) {
    SCOPED_TRACE(source.empty() ? "the tree's video" : source);
    PlayState::SONG = Song::parseJSONshit(R"({"song": {"song": "Tovel", "bpm": 120, "speed": 1}})");
    auto s = std::make_shared<FlowState>();
    s->stageName = "stage";
    s->songMs = 20000;
    harness->game->_requestedState = s;
    tick(frameMs);
    // The video is added as if before the song's start, which is why the handler is expected to be
    // paused just below.
    s->songStarted = false;
    s->backgroundVideo(source);
    EXPECT_TRUE(s->useVideo);
    ASSERT_TRUE(PlayState::webmHandler);
    EXPECT_TRUE(PlayState::webmHandler->paused);
    // A reference to the live member list, not a copy, so the later search sees the sprite's
    // removal.
    const auto& m = *s->members;
    // The position in the list is the drawing order, lower meaning further back. A video sprite
    // that was never added gets the list's size and so fails the comparisons.
    const auto at = [&](const auto& object) { return std::find(m.begin(), m.end(), object) - m.begin(); };
    EXPECT_LT(at(s->videoSprite), at(PlayState::gf));
    EXPECT_LT(at(s->videoSprite), at(PlayState::boyfriend));
    EXPECT_LT(at(s->videoSprite), at(PlayState::dad));
    if (!source.empty()) {
      // Stands in for the song's start: the missing file can only show itself once the handler
      // runs. The sprite must then leave the list while the same play screen stays up.
      s->songStarted = true;
      PlayState::webmHandler->resume();
      EXPECT_TRUE(videotest::pumpUntil([&] {
        tick(8);
        return s->removedVideo;
      }));
      EXPECT_EQ(std::find(m.begin(), m.end(), s->videoSprite), m.end());
      EXPECT_EQ(pxe::PxG::state(), s);
    }
    harness->game->_requestedState = std::make_shared<pxe::PxState>();
    tick(frameMs);
  }
}

}  // namespace
}  // namespace game::test

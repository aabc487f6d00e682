/*
 * Plays small clips through the cut-scene handler inside an input harness that stands in for the
 * application's frame loop. A typical test makes its clips, moves the working directory and asset
 * root to them, starts a video and runs frames until the finish callback has counted up. Error
 * lines from the log are collected on the side, so a test can demand exactly one for a refused
 * video and none for a good one. The engine's sound and signals are global, so the tests compare
 * against values taken beforehand or put them back.
 */
#include "game/shell/MP4Handler.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/assets/Assets.h"
#include "platform/audio/Sound.h"
#include "platform/core/Log.h"
#include "platform/video/VideoClips.h"
#include "pxe/input/InputHarness.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"

namespace game {
namespace {

using pxe::PxG;
using pxe::PxKey;

// Runs the game from another folder for one test: the working directory
// and the asset store's root, as the game has them.
struct WorkingDirectory {
  // Both members are filled before the constructor's body runs, so they hold the old folder and
  // root.
  std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::path savedRoot = kit::Assets::root();
  explicit WorkingDirectory(const std::filesystem::path& dir) {
    std::filesystem::current_path(dir);
    kit::Assets::setRoot(dir);
  }
  // Runs also when an ASSERT leaves the test early. As a local of the test body, the object goes
  // before TearDown and before the fixture's clips.
  ~WorkingDirectory() {
    kit::Assets::setRoot(savedRoot);
    std::filesystem::current_path(saved);
  }
};

class MP4HandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from here and the test body is then left out, so no test runs with h
    // unset.
    if (!videotest::Clips::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    // The sink holds a pointer to this fixture, so TearDown has to put the old one back before the
    // fixture is gone.
    oldSink = kit::setLogSink([this](kit::LogLevel level, std::string_view line) {
      if (level == kit::LogLevel::Error) errors.emplace_back(line);
    });
    h = std::make_unique<pxe::test::InputHarness>([] { return std::make_shared<pxe::PxState>(); });
    h->frame(10);  // the first state is made
  }
  void TearDown() override {
    // The harness goes first, then the tasks still posted are run, and the sink is changed last,
    // so errors from either step still find the vector alive.
    h.reset();
    kit::runMainThreadTasks();
    kit::setLogSink(oldSink);
  }

  // Platform frames (posted work first, as the application runs them) until `done`.
  bool framesUntil(const std::function<bool()>& done, double seconds = 20) {
    return videotest::pumpUntil(
        [&] {
          h->frame(8);
          return done();
        },
        seconds);
  }

  // A handler as the menus make one, counting its finish callbacks.
  std::shared_ptr<MP4Handler> handler() {
    auto video = MP4Handler::create();
    // A count rather than a flag, so that a second finish would show.
    video->finishCallback = [this] { ++finished; };
    return video;
  }

  // The release comes last, so the key is still down during the one update that may react to it.
  void pressOnce(int key) {
    h->keyDown(key);
    h->update();  // the key is just pressed for this engine update
    h->frame(0);  // a platform frame without time: no further update
    h->keyUp(key);
  }

  bool shown(const std::shared_ptr<MP4Handler>& video) const { return h->game->contains(video.get()); }

  // Declared first and so destroyed last of the members.
  videotest::Clips clips;
  std::unique_ptr<pxe::test::InputHarness> h;
  std::vector<std::string> errors;
  kit::LogSink oldSink;
  int finished = 0;
};

// The decoder is handed only a video the asset store checked. Anything
// else is skipped as a missing video is: one line naming it and why, then
// the end, once, so the week or the song after it starts.
TEST_F(MP4HandlerTest, AVideoTheStoreRefusesIsSkippedInOneLineLikeAMissingOne) {
  namespace fs = std::filesystem;
  const fs::path tree = clips.dir() / "tree";
  // A folder with a video's name. This call also makes assets/videos, which the links, the pipe
  // and the large file below need.
  fs::create_directories(tree / "assets/videos/folder.mp4");
  const fs::path theirs = clips.dir() / "theirs.mp4";
  ASSERT_FALSE(clips.pattern("theirs.mp4", 64, 48, 10, 0.2).empty());
  fs::create_symlink(theirs, tree / "assets/videos/link-out.mp4");
  fs::create_directories(tree / "assets/clips");
  ASSERT_FALSE(clips.pattern("tree/assets/clips/ours.mp4", 64, 48, 10, 0.2).empty());
  // The target is taken from the link's own folder, so it means assets/clips/ours.mp4, inside the
  // tree. It is refused for being a link, not for where it leads.
  fs::create_symlink("../clips/ours.mp4", tree / "assets/videos/link-in.mp4");
  fs::create_directory_symlink("../clips", tree / "assets/videos/linked");
  // Opening a pipe for reading normally waits for a writer, and none ever comes here, so the
  // refusal has to come without such a wait.
  ASSERT_EQ(::mkfifo((tree / "assets/videos/pipe.mp4").c_str(), 0600), 0);
  {
    std::ofstream past(tree / "assets/videos/past-bound.mp4");
  }
  // One byte over the bound, 1073741824 + 1 = 1073741825. The file is grown by its size alone,
  // without writing a gigabyte.
  fs::resize_file(tree / "assets/videos/past-bound.mp4", kit::inputBytes(kit::Input::Video) + 1);
  // From here the tree is both working directory and asset root, so theirs.mp4, which lies beside
  // it, counts as outside.
  WorkingDirectory cwd(tree);
  // Each id is paired with the reason its log line must give. An absolute path, a file location
  // and a web address all get the same answer as a link that leads out.
  const std::pair<std::string, std::string> cases[] = {
      {"assets/videos/missing.mp4", "no such file"},
      {"assets/videos/link-out.mp4", "it leads outside the asset folder"},
      {"assets/videos/link-in.mp4", "it is a link"},
      {"assets/videos/linked/ours.mp4", "a folder on the way to it is a link"},
      {theirs.string(), "it leads outside the asset folder"},
      {"file://" + theirs.string(), "it leads outside the asset folder"},
      {"http://example.com/cut1.mp4", "it leads outside the asset folder"},
      {"assets/videos/pipe.mp4", "it is not a regular file"},
      {"assets/videos/folder.mp4", "it is not a regular file"},
      {"assets/videos/past-bound.mp4", "it is larger than 1073741824 bytes"},
  };
  for (const auto& [id, why] : cases) {
    SCOPED_TRACE(id);
    // Both are cleared for each id, so the counts below belong to this video alone.
    errors.clear();
    finished = 0;
    auto video = handler();
    video->playVideo(id);
    ASSERT_TRUE(framesUntil([&] { return finished > 0; }));
    ASSERT_EQ(errors.size(), 1u);
    // A search from the end limited to position 0 matches only at the start, so the line must
    // begin with these words.
    EXPECT_EQ(errors[0].rfind("VLC caught an error!", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("\"" + id + "\": " + why), std::string::npos) << errors[0];
    EXPECT_FALSE(shown(video));
    EXPECT_EQ(finished, 1);
  }
}

TEST_F(MP4HandlerTest, SitsJustBelowTheMouseLayerFromCreation) {
  auto video = handler();
  EXPECT_EQ(h->game->getChildIndex(video.get()) + 1, h->game->getChildIndex(h->game->_inputContainer.get()));
}

// The working directory holds a blank and a non-ASCII letter, as install
// folders do: the location text keeps them as they are, and the cut-scene
// still plays to its end.
TEST_F(MP4HandlerTest, PlaysACutSceneUnderAnAwkwardWorkingDirectoryAndFinishesOnce) {
  std::filesystem::path root = clips.dir() / "Game Dir" / "\xC3\xA9";
  std::filesystem::create_directories(root / "assets/videos");
  std::filesystem::path generated;
  // The generated cut-scene is used when the source folder is named and holds one. Otherwise the
  // path stays empty or names no file, exists() is false and a small clip is made instead.
  if (const char* src = std::getenv("PXE_SOURCE_DIR")) generated = std::filesystem::path(src) / "gen/assets/videos/cut1.mp4";
  if (std::filesystem::exists(generated))
    std::filesystem::copy_file(generated, root / "assets/videos/cut1.mp4");
  else
    std::filesystem::rename(clips.pattern("cut1.mp4", 320, 240, 24, 0.5), root / "assets/videos/cut1.mp4");
  WorkingDirectory cwd(root);

  auto video = handler();
  int ready = 0;
  video->readyCallback = [&] { ++ready; };
  video->playVideo("assets/videos/cut1.mp4");
  ASSERT_TRUE(framesUntil([&] { return finished > 0; }));
  EXPECT_EQ(ready, 1);
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_FALSE(shown(video));
  EXPECT_TRUE(video->isDisposed());
  // The end is final: no second callback, also when finishVideo runs again.
  video->finishVideo();
  framesUntil([] { return false; }, 0.2);
  EXPECT_EQ(finished, 1);
}

TEST_F(MP4HandlerTest, EnterOrSpaceSkipsOnlyWhilePlaying) {
  // Paths given to the handler are relative to the working directory.
  ASSERT_FALSE(clips.pattern("long.mp4", 64, 48, 10, 5).empty());
  WorkingDirectory cwd(clips.dir());
  for (int key : {PxKey::ENTER, PxKey::SPACE}) {
    finished = 0;
    auto video = handler();
    // Nothing plays yet: the key does nothing.
    pressOnce(key);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(shown(video));

    video->playVideo("long.mp4");
    // Waits for a first picture as well as for playing, so the key comes while the video is really
    // running.
    ASSERT_TRUE(framesUntil([&] { return video->bitmapData() && video->isPlaying(); }));
    pressOnce(key);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(shown(video));
    // After the end the same key must not finish the video a second time.
    pressOnce(key);
    EXPECT_EQ(finished, 1);
  }
}

TEST_F(MP4HandlerTest, FollowsTheEngineVolumePlusFourTenths) {
  auto video = handler();
  struct Case {
    double volume;
    bool muted;
    double expected;
  };
  // 0.5 gives 0.9 and 1 gives 1.4, so the sum is not cut at 1. Muted or at volume 0 the result is
  // 0, not 0.4.
  for (const Case& c : {Case{0.5, false, 0.9}, Case{1, false, 1.4}, Case{0.5, true, 0}, Case{0, false, 0}}) {
    PxG::sound->set_volume(c.volume);
    PxG::sound->muted = c.muted;
    h->frame(0);
    EXPECT_DOUBLE_EQ(video->volume(), c.expected) << c.volume << " " << c.muted;
    // The player takes whole percents, 0.9 as 90 and 1.4 as 140. Rounding keeps a product just
    // under a whole number from losing one.
    EXPECT_EQ(video->player()->volume(), static_cast<int>(std::lround(c.expected * 100)));
  }
  PxG::sound->muted = false;
  PxG::sound->set_volume(1);
}

TEST_F(MP4HandlerTest, PausesTheMusicOnlyWhenAskedAndResumesItAtTheEnd) {
  ASSERT_FALSE(clips.pattern("short.mp4", 64, 48, 10, 1).empty());
  WorkingDirectory cwd(clips.dir());
  // Twenty seconds of silence, 44100 * 20 = 882000 samples, so music found not playing after a few
  // frames was paused and has not run out.
  PxG::sound->playMusic(pxe::PxSoundAsset(kit::Sound::fromPcm(std::vector<int16_t>(44100 * 20, 0), 1, 44100)));
  ASSERT_TRUE(PxG::sound->music && PxG::sound->music->playing());
  for (bool pauseMusic : {true, false}) {
    finished = 0;
    auto video = handler();
    video->playVideo("short.mp4", false, pauseMusic);
    for (int i = 0; i < 3; ++i) h->frame(8);
    EXPECT_EQ(PxG::sound->music->playing(), !pauseMusic);
    ASSERT_TRUE(framesUntil([&] { return finished > 0; }));
    // Holds in both turns: paused music was resumed, and music left alone played on.
    EXPECT_TRUE(PxG::sound->music->playing());
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
}

TEST_F(MP4HandlerTest, AMissingCutSceneIsLoggedAndFinishesLikeAnEndedOne) {
  WorkingDirectory cwd(clips.dir());
  auto video = handler();
  // Nothing was put in the clip folder for this test, so the path names no file.
  video->playVideo("assets/videos/cut1.mp4");
  ASSERT_TRUE(framesUntil([&] { return finished > 0; }));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("VLC caught an error!", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("no such file"), std::string::npos);
  EXPECT_FALSE(shown(video));
  framesUntil([] { return false; }, 0.2);
  EXPECT_EQ(finished, 1);
}

TEST_F(MP4HandlerTest, FocusPausesAndResumesUntilTheVideoFinishesThenNoLonger) {
  ASSERT_FALSE(clips.pattern("long.mp4", 64, 48, 10, 5).empty());
  WorkingDirectory cwd(clips.dir());
  // Others may listen to these signals too, so the test compares with the counts from before the
  // handler was made.
  const size_t gainedBefore = PxG::signals->focusGained.numListeners();
  const size_t lostBefore = PxG::signals->focusLost.numListeners();
  auto video = handler();
  EXPECT_EQ(PxG::signals->focusGained.numListeners(), gainedBefore + 1);
  EXPECT_EQ(PxG::signals->focusLost.numListeners(), lostBefore + 1);
  video->playVideo("long.mp4");
  ASSERT_TRUE(framesUntil([&] { return video->isPlaying(); }));
  PxG::signals->focusLost.dispatch();
  EXPECT_TRUE(video->player()->paused());
  PxG::signals->focusGained.dispatch();
  EXPECT_FALSE(video->player()->paused());

  // Called by hand in mid-play. The callback has run and both listeners are gone when it returns,
  // without another frame.
  video->finishVideo();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(PxG::signals->focusGained.numListeners(), gainedBefore);
  EXPECT_EQ(PxG::signals->focusLost.numListeners(), lostBefore);
  // A focus change after the end reaches nothing that is gone.
  video.reset();
  PxG::signals->focusLost.dispatch();
  PxG::signals->focusGained.dispatch();
}

TEST_F(MP4HandlerTest, AHandlerDroppedBeforeItsEndLeavesNoListenerBehind) {
  const size_t gainedBefore = PxG::signals->focusGained.numListeners();
  {
    auto video = MP4Handler::create();
    // create() puts the handler among the game's children, so it is taken out before the block
    // ends and the local pointer goes.
    h->game->removeChild(video.get());
  }
  // finishVideo was never called here, so the listener has to go with the handler itself.
  EXPECT_EQ(PxG::signals->focusGained.numListeners(), gainedBefore);
  h->frame(8);
  PxG::signals->focusGained.dispatch();
}

}  // namespace
}  // namespace game

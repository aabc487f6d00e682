#include "game/shell/MP4Handler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// Runs the working directory elsewhere for one test.
struct WorkingDirectory {
  std::filesystem::path saved = std::filesystem::current_path();
  explicit WorkingDirectory(const std::filesystem::path& dir) { std::filesystem::current_path(dir); }
  ~WorkingDirectory() { std::filesystem::current_path(saved); }
};

class MP4HandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!videotest::Clips::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    oldSink = kit::setLogSink([this](kit::LogLevel level, std::string_view line) {
      if (level == kit::LogLevel::Error) errors.emplace_back(line);
    });
    h = std::make_unique<pxe::test::InputHarness>([] { return std::make_shared<pxe::PxState>(); });
    h->frame(10);  // the first state is made
  }
  void TearDown() override {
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
    video->finishCallback = [this] { ++finished; };
    return video;
  }

  void pressOnce(int key) {
    h->keyDown(key);
    h->update();  // the key is just pressed for this engine update
    h->frame(0);  // a platform frame without time: no further update
    h->keyUp(key);
  }

  bool shown(const std::shared_ptr<MP4Handler>& video) const { return h->game->contains(video.get()); }

  videotest::Clips clips;
  std::unique_ptr<pxe::test::InputHarness> h;
  std::vector<std::string> errors;
  kit::LogSink oldSink;
  int finished = 0;
};

TEST_F(MP4HandlerTest, CheckFileMakesFileLocationsOfRelativeAndDrivePaths) {
  const std::string cwd = std::filesystem::current_path().generic_string();
  const std::pair<std::string, std::string> cases[] = {
      {"assets/videos/cut1.mp4", "file:///" + cwd + "/assets/videos/cut1.mp4"},
      {"C:/Games/cut1.mp4", "file:///C:/Games/cut1.mp4"},
      {"file:///tmp/cut1.mp4", "file:///tmp/cut1.mp4"},
      {"http://example.com/cut1.mp4", "http://example.com/cut1.mp4"},
      {"C:/httpd/cut1.mp4", "C:/httpd/cut1.mp4"},
      {"week1:assets/week1/videos/cut1.mp4", "file:///week1:assets/week1/videos/cut1.mp4"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(MP4Handler::checkFile(in), out) << in;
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
  if (const char* src = std::getenv("PXE_SOURCE_DIR")) generated = std::filesystem::path(src) / "gen/assets/videos/cut1.mp4";
  if (std::filesystem::exists(generated))
    std::filesystem::copy_file(generated, root / "assets/videos/cut1.mp4");
  else
    std::filesystem::rename(clips.pattern("cut1.mp4", 320, 240, 24, 0.5), root / "assets/videos/cut1.mp4");
  WorkingDirectory cwd(root);
  EXPECT_EQ(MP4Handler::checkFile("assets/videos/cut1.mp4"),
            "file:///" + root.generic_string() + "/assets/videos/cut1.mp4");

  auto video = handler();
  int ready = 0;
  video->readyCallback = [&] { ++ready; };
  video->playVideo("assets/videos/cut1.mp4");
  ASSERT_TRUE(framesUntil([&] { return finished > 0; }));
  EXPECT_EQ(ready, 1);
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
    ASSERT_TRUE(framesUntil([&] { return video->bitmapData() && video->isPlaying(); }));
    pressOnce(key);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(shown(video));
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
  for (const Case& c : {Case{0.5, false, 0.9}, Case{1, false, 1.4}, Case{0.5, true, 0}, Case{0, false, 0}}) {
    PxG::sound->set_volume(c.volume);
    PxG::sound->muted = c.muted;
    h->frame(0);
    EXPECT_DOUBLE_EQ(video->volume(), c.expected) << c.volume << " " << c.muted;
    EXPECT_EQ(video->player()->volume(), static_cast<int>(std::lround(c.expected * 100)));
  }
  PxG::sound->muted = false;
  PxG::sound->set_volume(1);
}

TEST_F(MP4HandlerTest, PausesTheMusicOnlyWhenAskedAndResumesItAtTheEnd) {
  ASSERT_FALSE(clips.pattern("short.mp4", 64, 48, 10, 1).empty());
  WorkingDirectory cwd(clips.dir());
  PxG::sound->playMusic(pxe::PxSoundAsset(kit::Sound::fromPcm(std::vector<int16_t>(44100 * 20, 0), 1, 44100)));
  ASSERT_TRUE(PxG::sound->music && PxG::sound->music->playing());
  for (bool pauseMusic : {true, false}) {
    finished = 0;
    auto video = handler();
    video->playVideo("short.mp4", false, pauseMusic);
    for (int i = 0; i < 3; ++i) h->frame(8);
    EXPECT_EQ(PxG::sound->music->playing(), !pauseMusic);
    ASSERT_TRUE(framesUntil([&] { return finished > 0; }));
    EXPECT_TRUE(PxG::sound->music->playing());
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
}

TEST_F(MP4HandlerTest, AMissingCutSceneIsLoggedAndFinishesLikeAnEndedOne) {
  WorkingDirectory cwd(clips.dir());
  auto video = handler();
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
    h->game->removeChild(video.get());
  }
  EXPECT_EQ(PxG::signals->focusGained.numListeners(), gainedBefore);
  h->frame(8);
  PxG::signals->focusGained.dispatch();
}

}  // namespace
}  // namespace game

/*
 * Drives the background-video handler the way the game does, mostly through method and property
 * names on a generic object held by GlobalVideo. A clip is written to a temporary folder that
 * serves as the asset root, started, and then pumped until the handler's flags show that it
 * played, paused or ended. Log lines are captured alongside, so that a good clip can be shown to
 * be silent and a bad one to give a single warning. GlobalVideo, the log sink and the asset root
 * are process-wide, so each test sets them up and puts them back.
 */
#include "game/shell/WebmHandler.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/shell/GlobalVideo.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/gfx/BitmapData.h"
#include "platform/video/VideoClips.h"
#include "platform/video/VideoPlayer.h"

namespace game {
namespace {

// Members are built before SetUp() runs, which is why savedRoot still holds the root that was in
// force before the clips' folder replaced it.
class WebmHandlerTest : public ::testing::Test {
 protected:
  // The clips' folder is the game's tree: a background is named by its id.
  void SetUp() override {
    kit::Assets::setRoot(clips.dir());
    GlobalVideo::reset();
    // The sink captures this fixture, so it must be taken out again before the fixture is
    // destroyed.
    oldSink = kit::setLogSink([this](kit::LogLevel, std::string_view line) { lines.emplace_back(line); });
  }
  // Dropping the global video comes first, then the tasks still queued for the main thread are run
  // while the capturing sink and the clips' folder are in place.
  void TearDown() override {
    GlobalVideo::reset();
    kit::runMainThreadTasks();
    kit::setLogSink(oldSink);
    kit::Assets::setRoot(savedRoot);
  }

  // The play screen's background-video start, by name as it makes it.
  std::shared_ptr<kit::Object> startBackground(const std::string& source, bool songStarted) {
    // The handler gets a placeholder path before its player is made; the real source follows by
    // name through GlobalVideo, as a later call replaces the path.
    auto handler = std::make_shared<WebmHandler>();
    handler->source("assets/videos/daWeirdVid/dontDelete.webm");
    handler->makePlayer();
    GlobalVideo::setWebm(handler);
    std::shared_ptr<kit::Object> video = GlobalVideo::get();
    video->callMethod("source", {kit::Value(source)});
    video->callMethod("clearPause");
    if (GlobalVideo::isWebm) video->callMethod("updatePlayer");
    video->callMethod("show");
    video->callMethod(GlobalVideo::isWebm ? "restart" : "play");
    // The video has already been told to restart here, so a song that has not begun needs an
    // explicit pause to hold it.
    video->callMethod(songStarted ? "resume" : "pause");
    return video;
  }

  std::filesystem::path savedRoot = kit::Assets::root();
  videotest::Clips clips;
  std::vector<std::string> lines;
  // The sink that was active before SetUp(), handed back in TearDown().
  kit::LogSink oldSink;
};

// An empty string, a null value and a missing argument all leave the path alone; just a non-empty
// one replaces it.
TEST_F(WebmHandlerTest, SourceKeepsThePathForNullAndEmpty) {
  WebmHandler handler;
  handler.source("a.webm");
  handler.source("");
  EXPECT_EQ(handler.vidPath, "a.webm");
  handler.callMethod("source", {kit::Value()});
  EXPECT_EQ(handler.vidPath, "a.webm");
  handler.callMethod("source");
  EXPECT_EQ(handler.vidPath, "a.webm");
  handler.callMethod("source", {kit::Value("b.webm")});
  EXPECT_EQ(handler.vidPath, "b.webm");
}

// Setting a handler also flips isWebm, the flag by which callers choose between "restart" and
// "play". The other kind of video stays null.
TEST_F(WebmHandlerTest, GlobalVideoIsEmptyUntilAWebmHandlerIsSet) {
  EXPECT_EQ(GlobalVideo::get(), nullptr);
  EXPECT_FALSE(GlobalVideo::isWebm);
  auto handler = std::make_shared<WebmHandler>();
  GlobalVideo::setWebm(handler);
  EXPECT_TRUE(GlobalVideo::isWebm);
  EXPECT_EQ(GlobalVideo::get(), handler);
  EXPECT_EQ(GlobalVideo::getWebm(), handler);
  EXPECT_EQ(GlobalVideo::getVid(), nullptr);
}

// Making the player must not start anything: each state flag stays false until a later call sets
// it.
TEST_F(WebmHandlerTest, MakePlayerLeavesAHiddenIdlePlayer) {
  WebmHandler handler;
  handler.makePlayer();
  EXPECT_TRUE(handler.initialized);
  EXPECT_TRUE(handler.webm);
  EXPECT_FALSE(handler.visible);
  EXPECT_FALSE(handler.playing());
  EXPECT_FALSE(handler.played || handler.ended || handler.stopped || handler.restarted || handler.paused);
}

TEST_F(WebmHandlerTest, ABackgroundStartedBeforeTheSongWaitsPausedThenPlaysToItsEnd) {
  if (!videotest::Clips::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  auto clip = clips.pattern("background.webm", 160, 90, 10, 0.4, true);
  ASSERT_FALSE(clip.empty());
  std::shared_ptr<kit::Object> video = startBackground(clip.filename().string(), false);
  // The cast is valid because startBackground() registered a WebmHandler.
  auto handler = std::static_pointer_cast<WebmHandler>(video);
  EXPECT_TRUE(handler->visible);
  EXPECT_TRUE(handler->restarted);
  EXPECT_TRUE(handler->paused);
  // The sprite gets its picture at once, at the handler's frame size.
  std::shared_ptr<kit::BitmapData> picture = handler->bitmap();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), WebmHandler::FRAME_WIDTH);
  EXPECT_EQ(picture->height(), WebmHandler::FRAME_HEIGHT);
  // Scripts reach the picture by property name and must get the very same object.
  EXPECT_EQ(video->getProperty("bitmap").as<kit::BitmapData>(), picture);

  // The played flag is set even though the video is paused, so it cannot be taken to mean that
  // playback is running; "playing" tells that.
  ASSERT_TRUE(videotest::pumpUntil([&] { return handler->played; }));
  // This waits for twice the 0.4 given to the clip, so one that ignored the pause would have had
  // time to end.
  videotest::pumpFor(0.8);
  EXPECT_FALSE(handler->ended) << "paused until the song starts";
  EXPECT_FALSE(video->getProperty("playing").asBool());

  handler->resume();  // the song starts
  ASSERT_TRUE(videotest::pumpUntil([&] { return handler->ended; }));
  // Whoever took the picture at the start keeps that pointer, so frames have to be drawn into it
  // rather than into a replacement.
  EXPECT_EQ(handler->bitmap(), picture) << "the sprite's picture stays the same object";
  EXPECT_TRUE(lines.empty());
}

TEST_F(WebmHandlerTest, StopAndTheOverlaysByNameCallsAct) {
  if (!videotest::Clips::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  // The clip is much longer than the one above so that it does not run out while it is paused,
  // resumed and stopped.
  auto clip = clips.pattern("long.webm", 64, 48, 10, 5);
  ASSERT_FALSE(clip.empty());
  std::shared_ptr<kit::Object> video = startBackground(clip.filename().string(), true);
  auto handler = std::static_pointer_cast<WebmHandler>(video);
  ASSERT_TRUE(videotest::pumpUntil([&] { return video->getProperty("playing").asBool(); }));
  // The pause overlay pauses a playing video.
  video->callMethod("pause");
  EXPECT_TRUE(handler->paused);
  EXPECT_FALSE(video->getProperty("playing").asBool());
  video->callMethod("play");
  EXPECT_FALSE(handler->paused);
  // Restart and song end stop it.
  video->callMethod("stop");
  EXPECT_TRUE(handler->stopped);
  EXPECT_FALSE(video->getProperty("playing").asBool());
  // Names it does not have are refused softly.
  EXPECT_TRUE(video->callMethod("seek", {kit::Value(0)}).isNull());
}

// A missing file still reaches the ended state, so code waiting for the end is not left hanging,
// but played stays false.
TEST_F(WebmHandlerTest, AMissingBackgroundEndsWithOneWarning) {
  std::shared_ptr<kit::Object> video = startBackground("missing.webm", true);
  auto handler = std::static_pointer_cast<WebmHandler>(video);
  ASSERT_TRUE(videotest::pumpUntil([&] { return handler->ended; }));
  // This has to be an ASSERT, as the next line reads the first entry.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("missing.webm"), std::string::npos) << lines[0];
  EXPECT_FALSE(handler->played);
}

// A script's background is a video of the tree, checked by the asset store
// before the decoder is handed it: what the store refuses ends as a missing
// one does, with one warning naming it and why, and never plays.
TEST_F(WebmHandlerTest, ABackgroundTheStoreRefusesEndsWithOneWarningAndNeverPlays) {
  namespace fs = std::filesystem;
  // The root is a subfolder here, so a file beside it in the clips' folder lies outside the tree
  // yet is still removed with it.
  const fs::path tree = clips.dir() / "tree";
  fs::create_directories(tree);
  kit::Assets::setRoot(tree);
  const fs::path outside = clips.dir() / "theirs.webm";
  { std::ofstream(outside) << "not the game's"; }
  fs::create_symlink(outside, tree / "link-out.webm");
  ASSERT_FALSE(clips.pattern("tree/clip.webm", 64, 48, 10, 0.3).empty());
  // A relative link target is resolved from the link's own folder, so this leads to the real clip
  // next to it. Nothing but its being a link can get it refused.
  fs::create_symlink("clip.webm", tree / "link-in.webm");
  // Opening a pipe for reading can block until a writer appears, so its kind has to be checked
  // before it is opened.
  ASSERT_EQ(::mkfifo((tree / "pipe.webm").c_str(), 0600), 0);
  { std::ofstream past(tree / "past-bound.webm"); }
  // Growing the empty file sets its size without writing the data: 1073741824 + 1 bytes, the
  // smallest size over the bound.
  fs::resize_file(tree / "past-bound.webm", kit::inputBytes(kit::Input::Video) + 1);
  const std::pair<std::string, std::string> cases[] = {
      {"link-out.webm", "it leads outside the asset folder"},
      // Whatever it leads to, a link could lead elsewhere by the time the
      // decoder opens it.
      {"link-in.webm", "it is a link"},
      {outside.string(), "it leads outside the asset folder"},
      {"pipe.webm", "it is not a regular file"},
      {"past-bound.webm", "it is larger than 1073741824 bytes"},
  };
  for (const auto& [id, why] : cases) {
    SCOPED_TRACE(id);
    // Cleared for each case, so that the count of one below covers this id alone.
    lines.clear();
    std::shared_ptr<kit::Object> video = startBackground(id, true);
    auto handler = std::static_pointer_cast<WebmHandler>(video);
    ASSERT_TRUE(videotest::pumpUntil([&] { return handler->ended; }));
    ASSERT_EQ(lines.size(), 1u);
    // The closing quote ties the reason to the name, as in pipe.webm": it is not a regular file.
    EXPECT_NE(lines[0].find(id + "\": " + why), std::string::npos) << lines[0];
    EXPECT_FALSE(handler->played);
  }
}

}  // namespace
}  // namespace game

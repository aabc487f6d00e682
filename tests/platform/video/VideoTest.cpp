/*
 * Plays short generated clips through a Video and checks its scaling, volume, error text and
 * disposal, then checks that the window shows its frames. Player events reach the test while
 * posted polls run, inside pumpUntil, pumpFor or drawFrame, so a test starts a clip, pumps until a
 * callback sets a flag and then reads the display object. The first fixture uses a bare Stage and
 * needs no window. The second runs once per renderer and reads the window's pixels back.
 */
#include "platform/video/Video.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "platform/display/Stage.h"
#include "platform/gfx/RenderFixture.h"
#include "platform/gfx/BitmapData.h"
#include "platform/video/VideoClips.h"

namespace kit {
namespace {

class VideoTest : public ::testing::Test {
 protected:
  // A skip or a failed assertion here also keeps the test body from running. The clip holds about
  // four frames of 80 x 60, and the 200 x 100 stage has another shape, so each axis needs its own
  // scale.
  void SetUp() override {
    if (!videotest::Clips::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    clip = clips.pattern("clip.mp4", 80, 60, 10, 0.4);
    ASSERT_FALSE(clip.empty());
    stage->stageWidth = 200;
    stage->stageHeight = 100;
  }

  // Plays to the end; false on an error or when nothing came.
  bool playToEnd(Video& video) {
    // Either flag ends the wait, so an error returns false at once and does not use up the time
    // limit.
    bool done = false, failed = false;
    video.onComplete = [&] { done = true; };
    video.onError = [&] { failed = true; };
    video.play(clip.string());
    return videotest::pumpUntil([&] { return done || failed; }) && done;
  }

  videotest::Clips clips;
  std::filesystem::path clip;
  std::shared_ptr<Stage> stage = std::make_shared<Stage>();
};

TEST_F(VideoTest, FillsTheStageThroughScaledParentsAndDrawsTheFrame) {
  auto holder = std::make_shared<Sprite>();
  holder->x = 10;
  holder->y = 20;
  holder->scaleX = holder->scaleY = 2;
  stage->addChild(holder);
  auto video = std::make_shared<Video>();
  video->smoothing = false;
  holder->addChild(video);
  bool ready = false;
  video->onVideoReady = [&] { ready = true; };
  ASSERT_TRUE(playToEnd(*video));
  EXPECT_TRUE(ready);
  // The parent's scale is divided out: 200 / 2 / 80 = 1.25 across. The position undoes the
  // parent's offset in the same way, as 10 + 2 * -5 = 0 puts the left edge on the stage's.
  EXPECT_DOUBLE_EQ(video->scaleX, 200.0 / 2 / 80);
  EXPECT_DOUBLE_EQ(video->scaleY, 100.0 / 2 / 60);
  EXPECT_DOUBLE_EQ(video->x, -5);
  EXPECT_DOUBLE_EQ(video->y, -10);

  // What the compositor shows is the frame, stretched over the stage.
  BitmapData shown(200, 100, false, 0xFF00FF00);
  shown.draw(*stage);
  std::shared_ptr<BitmapData> frame = video->bitmapData();
  ASSERT_TRUE(frame);
  for (auto [sx, sy] : {std::pair{1, 1}, {100, 50}, {198, 98}, {36, 81}}) {
    // The frame pixel under the centre of the stage pixel.
    int fx = static_cast<int>((sx + 0.5) * 80 / 200), fy = static_cast<int>((sy + 0.5) * 60 / 100);
    // Exact equality holds because smoothing is off, so one frame pixel is picked and none are
    // blended. Stage pixel (36, 81) gives 36.5 * 0.4 = 14.6 and 81.5 * 0.6 = 48.9, which is frame
    // pixel (14, 48).
    EXPECT_EQ(shown.getPixel32(sx, sy), frame->getPixel32(fx, fy)) << sx << "," << sy;
  }
}

TEST_F(VideoTest, WithoutAutoScaleTakesItsOwnSize) {
  auto video = std::make_shared<Video>(160, 30, false);
  stage->addChild(video);
  video->x = 7;
  ASSERT_TRUE(playToEnd(*video));
  // The size given to the constructor is reached by scale: 160 / 80 and 30 / 60. Without auto
  // scale the position set by the caller is kept.
  EXPECT_DOUBLE_EQ(video->scaleX, 2);
  EXPECT_DOUBLE_EQ(video->scaleY, 0.5);
  EXPECT_DOUBLE_EQ(video->x, 7);
}

TEST_F(VideoTest, VolumeIsAShareOfTheFilesLevelHeldToTwo) {
  Video video;
  // A share becomes a percentage held to 0..200. NaN needs its own case because it compares false
  // with both limits, so a plain range check could let it through.
  const std::pair<double, int> cases[] = {{1.4, 140}, {0, 0}, {0.5, 50}, {-1, 0}, {3, 200}, {NAN, 0}};
  for (auto [volume, percent] : cases) {
    video.set_volume(volume);
    EXPECT_EQ(video.player()->volume(), percent) << volume;
  }
  EXPECT_TRUE(video.setProperty("volume", Value(0.25)));
  EXPECT_EQ(video.player()->volume(), 25);
}

TEST_F(VideoTest, AMissingFileCallsOnErrorOnceWithTheReason) {
  Video video;
  int errors = 0, completes = 0;
  video.onError = [&] { ++errors; };
  video.onComplete = [&] { ++completes; };
  const std::string location = "file:///" + clips.dir().string() + "/nope.mp4";
  video.play(location);
  ASSERT_TRUE(videotest::pumpUntil([&] { return errors > 0; }));
  // A second report would arrive in this extra time.
  videotest::pumpFor(0.1);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(video.errorText(), "cannot play \"" + location + "\": no such file");
  EXPECT_FALSE(video.bitmapData());
}

TEST_F(VideoTest, DisposeStopsForGoodAndSilencesTheCallbacks) {
  Video video;
  int calls = 0;
  video.onVideoReady = [&] { ++calls; };
  video.onComplete = [&] { ++calls; };
  video.onError = [&] { ++calls; };
  video.play(clip.string());
  video.dispose();
  EXPECT_TRUE(video.isDisposed());
  EXPECT_FALSE(video.onComplete);
  // Longer than the 0.4 s clip, so an end event that survived dispose would show up here.
  videotest::pumpFor(0.6);
  EXPECT_EQ(calls, 0);
  // Everything after is a no-op.
  video.play(clip.string());
  video.pause();
  video.resume();
  video.set_volume(1);
  video.dispose();
  EXPECT_FALSE(video.isPlaying());
  EXPECT_EQ(video.time(), -1);
  EXPECT_FALSE(video.displayBitmap());
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

// The application's own window, drawn by GL or by the software compositor.
class VideoRenderTest : public test::RenderTest {};

TEST_P(VideoRenderTest, TheWindowShowsEachNewFrameOverTheWholeStage) {
  if (!videotest::Clips::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  videotest::Clips clips;
  // Long enough that a machine busy with other work still draws two of its
  // frames; the test ends as soon as it has.
  auto clip = clips.pattern("render.mp4", 32, 32, 10, 30);
  ASSERT_FALSE(clip.empty());
  auto video = std::make_shared<Video>();
  video->smoothing = false;
  stage().addChild(video);
  bool failed = false;
  video->onError = [&] { failed = true; };
  video->play(clip.string());
  std::set<std::vector<uint32_t>> pictures;
  uint64_t checked = 0;
  const bool twoShown = videotest::pumpUntil([&] {
    drawFrame();  // runs the posted polls, then draws
    std::shared_ptr<BitmapData> frame = video->bitmapData();
    // The frame is read after drawFrame, whose polls may have replaced it, so window and bitmap
    // show the same picture. The version limits the pixel checks to new frames.
    if (frame && frame->version() != checked) {
      checked = frame->version();
      // Twice the frame's size: each frame pixel covers two by two.
      for (auto [x, y] : {std::pair{0, 0}, {5, 5}, {40, 21}, {63, 63}})
        EXPECT_TRUE(test::nearColor(pixelAt(x, y), frame->getPixel32(x / 2, y / 2))) << x << "," << y;
      // A set drops equal pictures, so two entries mean that the window's content really changed.
      pictures.insert(readPixels(0, 0, kSize, kSize));
    }
    return failed || pictures.size() >= 2;
  });
  EXPECT_FALSE(failed) << video->errorText();
  EXPECT_TRUE(twoShown) << "later frames reach the window too (" << pictures.size() << " shown)";
  video->dispose();
  stage().removeChild(video);
}

INSTANTIATE_TEST_SUITE_P(Modes, VideoRenderTest, ::testing::Values(test::Mode::GL, test::Mode::Software),
                         test::modeName);

}  // namespace
}  // namespace kit

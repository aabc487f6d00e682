#include "platform/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "platform/gfx/BitmapData.h"
#include "platform/storage/RegularFile.h"
#include "platform/video/VideoClips.h"

namespace kit {
namespace {

uint64_t hashOf(const BitmapData& bmp) {
  uint64_t h = 1469598103934665603ull;
  const uint32_t* p = bmp.pixels();
  for (int i = 0; i < bmp.width() * bmp.height(); ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// A player and what it reports, and on which thread.
struct Recorder {
  std::shared_ptr<VideoPlayer> player = std::make_shared<VideoPlayer>();
  std::vector<std::string> events;
  std::vector<std::string> errors;
  std::vector<uint64_t> frames;  // picture hashes, consecutive repeats dropped
  std::set<std::thread::id> threads;
  int ends = 0;

  Recorder() {
    auto note = [this](const char* what) {
      events.push_back(what);
      threads.insert(std::this_thread::get_id());
    };
    player->onPlaying = [note] { note("playing"); };
    player->onReady = [note] { note("ready"); };
    player->onFrame = [this] {
      threads.insert(std::this_thread::get_id());
      uint64_t h = hashOf(*player->bitmap());
      if (frames.empty() || frames.back() != h) frames.push_back(h);
    };
    player->onEndReached = [this, note] {
      note("end");
      ++ends;
    };
    player->onError = [this, note](const std::string& reason) {
      note("error");
      errors.push_back(reason);
    };
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  int count(const std::string& what) const { return static_cast<int>(std::count(events.begin(), events.end(), what)); }
  // Until the end or an error; false when neither came.
  bool waitForEnd() {
    return videotest::pumpUntil([this] { return ends > 0 || !errors.empty(); });
  }
};

class VideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!videotest::Clips::haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  }
  videotest::Clips clips;
};

TEST_F(VideoPlayerTest, DeliversChangingFramesOfThePictureSizeThenOneEndOnTheFrameLoopThread) {
  // 60 rows: the decoder pads them to 64, which must not show. Twenty frames,
  // so that a busy machine that drops some late frames still shows several.
  auto clip = clips.pattern("moving.mp4", 80, 60, 10, 2.0);
  ASSERT_FALSE(clip.empty());
  Recorder r;
  auto& player = r.player;
  ASSERT_TRUE(player->play(clip.string()));
  ASSERT_TRUE(r.waitForEnd());
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
  ASSERT_TRUE(player->bitmap());
  EXPECT_EQ(player->bitmap()->width(), 80);
  EXPECT_EQ(player->bitmap()->height(), 60);
  EXPECT_FALSE(player->bitmap()->transparent());
  EXPECT_GE(r.frames.size(), 3u) << "the pattern moves on every frame";
  EXPECT_EQ(r.count("ready"), 1);
  EXPECT_EQ(r.count("playing"), 1);
  EXPECT_LT(std::find(r.events.begin(), r.events.end(), "ready"), std::find(r.events.begin(), r.events.end(), "end"));
  EXPECT_EQ(r.threads, std::set<std::thread::id>{std::this_thread::get_id()});
  EXPECT_NEAR(player->length(), 2000, 100);
  // Nothing more arrives after the end.
  videotest::pumpFor(0.3);
  EXPECT_EQ(r.ends, 1);
  EXPECT_EQ(r.count("ready"), 1);
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(VideoPlayerTest, PlaysWebmAtAFixedSizeIntoOneBitmap) {
  auto clip = clips.pattern("moving.webm", 96, 54, 10, 0.4);
  ASSERT_FALSE(clip.empty());
  Recorder r;
  auto& player = r.player;
  VideoPlayOptions options;
  options.width = 64;
  options.height = 48;
  options.audio = false;
  ASSERT_TRUE(player->play(clip.string(), options));
  // The bitmap exists at once, black, and stays the same object.
  std::shared_ptr<BitmapData> first = player->bitmap();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->getPixel32(10, 10), 0xFF000000u);
  ASSERT_TRUE(r.waitForEnd());
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(player->bitmap(), first);
  EXPECT_EQ(first->width(), 64);
  EXPECT_EQ(first->height(), 48);
  EXPECT_GE(r.frames.size(), 2u);
}

TEST_F(VideoPlayerTest, BadLocationsEndInOneErrorAtTheNextPoll) {
  auto noise = clips.file("noise.mp4", videotest::noise(20000));
  auto empty = clips.file("empty.mp4", "");
  auto folder = clips.dir();
  const std::pair<std::string, std::string> cases[] = {
      {(clips.dir() / "missing.mp4").string(), "no such file"},
      {"http://127.0.0.1:9/x.mp4", "it names no local file"},
      {folder.string(), "no such file"},
      {noise.string(), ""},
      {empty.string(), ""},
  };
  for (const auto& [location, reason] : cases) {
    Recorder r;
    auto& player = r.player;
    player->play(location);
    EXPECT_TRUE(r.events.empty()) << "events wait for a poll";
    ASSERT_TRUE(r.waitForEnd()) << location;
    videotest::pumpFor(0.1);
    EXPECT_EQ(r.errors.size(), 1u) << location;
    EXPECT_EQ(r.ends, 0) << location;
    EXPECT_EQ(r.count("ready"), 0) << location;
    if (!reason.empty() && !r.errors.empty()) {
      EXPECT_EQ(r.errors.front(), reason);
    }
    EXPECT_FALSE(player->isPlaying());
  }
}

// The descriptors this process holds open.
size_t openDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// The file a player is handed open is the one it plays, whatever its name
// leads to by the time the decoder reads it; the descriptor is held while
// the decoder may read it and closed when the playing ends or is stopped,
// with the player still there.
TEST_F(VideoPlayerTest, PlaysTheFileItIsHandedOpenAndClosesItWhenThePlayingEnds) {
  auto clip = clips.pattern("moving.mp4", 80, 60, 10, 0.6);
  auto longer = clips.pattern("long.mp4", 64, 48, 10, 5);
  ASSERT_FALSE(clip.empty());
  ASSERT_FALSE(longer.empty());
  auto noise = clips.file("noise.mp4", videotest::noise(20000));
  auto open = [](const std::filesystem::path& file) {
    RegularFile::Result result;
    return FileHandle(RegularFile::open(file, result));
  };
  Recorder r;
  auto& player = r.player;
  // The decoder library starts, and loads what it keeps, on the first playing.
  ASSERT_TRUE(player->play(open(clip), "first"));
  ASSERT_TRUE(r.waitForEnd());
  ASSERT_TRUE(r.errors.empty()) << r.errors.front();
  const size_t before = openDescriptors();

  FileHandle file = open(clip);
  ASSERT_TRUE(file);
  // Another file takes the name before the decoder reads anything.
  std::filesystem::rename(noise, clip);
  ASSERT_TRUE(player->play(std::move(file), clip.string()));
  // Ours, and the decoder's own copy of it once it has opened the file.
  EXPECT_GT(openDescriptors(), before) << "the descriptor is held while the decoder may read it";
  ASSERT_TRUE(videotest::pumpUntil([&] { return r.ends == 2 || !r.errors.empty(); }));
  EXPECT_TRUE(r.errors.empty()) << "the file under the name was played: " << r.errors.front();
  EXPECT_EQ(r.ends, 2);
  EXPECT_EQ(r.count("ready"), 2);
  EXPECT_NEAR(player->length(), 600, 100) << "what ended is still told";
  EXPECT_EQ(openDescriptors(), before) << "the descriptor is closed at the end";

  // Stopped while it plays.
  ASSERT_TRUE(player->play(open(longer), longer.string()));
  ASSERT_TRUE(videotest::pumpUntil([&] { return r.count("ready") == 3; }));
  EXPECT_GT(openDescriptors(), before);
  player->stop();
  EXPECT_EQ(openDescriptors(), before) << "the descriptor is closed on stop";

  // A file that is no video ends in an error, and its descriptor goes too.
  ASSERT_TRUE(player->play(open(clip), clip.string()));
  ASSERT_TRUE(videotest::pumpUntil([&] { return !r.errors.empty(); }));
  EXPECT_EQ(openDescriptors(), before) << "the descriptor is closed after an error";
  EXPECT_FALSE(player->play(FileHandle(), "nothing"));
}

TEST_F(VideoPlayerTest, APauseAskedBeforeTheFileOpensHoldsUntilResume) {
  auto clip = clips.pattern("short.mp4", 64, 48, 10, 0.3);
  ASSERT_FALSE(clip.empty());
  Recorder r;
  auto& player = r.player;
  player->play(clip.string());
  player->pause();
  ASSERT_TRUE(videotest::pumpUntil([&] { return r.count("playing") > 0; }));
  // Well past the clip's length.
  videotest::pumpFor(1.0);
  EXPECT_EQ(r.ends, 0);
  EXPECT_TRUE(player->paused());
  EXPECT_FALSE(player->isPlaying());
  player->resume();
  ASSERT_TRUE(r.waitForEnd());
  EXPECT_TRUE(r.errors.empty());
}

TEST_F(VideoPlayerTest, StopEndsThePlayingWithoutFurtherEventsAndKeepsTheLastFrame) {
  auto clip = clips.pattern("long.mp4", 64, 48, 10, 3);
  ASSERT_FALSE(clip.empty());
  Recorder r;
  auto& player = r.player;
  player->play(clip.string());
  ASSERT_TRUE(videotest::pumpUntil([&] { return r.frames.size() >= 2; }));
  player->stop();
  const size_t framesAtStop = r.frames.size();
  std::shared_ptr<BitmapData> last = player->bitmap();
  const uint64_t lastHash = hashOf(*last);
  videotest::pumpFor(0.5);
  EXPECT_EQ(r.frames.size(), framesAtStop);
  EXPECT_EQ(r.ends, 0);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(player->bitmap(), last);
  EXPECT_EQ(hashOf(*last), lastHash);
  // The same player plays again from the start.
  player->play(clip.string());
  ASSERT_TRUE(videotest::pumpUntil([&] { return r.count("ready") == 2; }));
}

TEST_F(VideoPlayerTest, RepeatGoesBackToTheStartAndEndsOnce) {
  // Passes of four seconds: the second is seen even when a busy machine
  // leaves the test thread waiting for most of a second.
  auto clip = clips.pattern("second.mp4", 64, 48, 10, 4);
  ASSERT_FALSE(clip.empty());
  Recorder r;
  auto& player = r.player;
  VideoPlayOptions options;
  options.repeat = 1;
  player->play(clip.string(), options);
  // The position, not the pictures: a busy machine may drop any picture.
  int64_t latest = -1, furthest = -1;
  bool wentBack = false;
  ASSERT_TRUE(videotest::pumpUntil([&] {
    int64_t t = player->time();
    if (t >= 0) {
      if (t + 300 < furthest) wentBack = true;
      furthest = std::max(furthest, t);
      latest = t;
    }
    return r.ends > 0 || !r.errors.empty();
  }));
  EXPECT_TRUE(r.errors.empty());
  EXPECT_TRUE(wentBack) << "furthest " << furthest << " ms, last " << latest << " ms";
  videotest::pumpFor(0.2);
  EXPECT_EQ(r.ends, 1);
}

TEST_F(VideoPlayerTest, ACallbackMayDropItsPlayerAndLaterPollsAreHarmless) {
  auto clip = clips.pattern("moving.mp4", 80, 60, 10, 0.5);
  ASSERT_FALSE(clip.empty());
  auto player = std::make_shared<VideoPlayer>();
  bool ready = false;
  player->onReady = [&] {
    ready = true;
    player.reset();  // the poll running this callback holds it
  };
  player->play(clip.string());
  ASSERT_TRUE(videotest::pumpUntil([&] { return ready; }));
  EXPECT_FALSE(player);
  videotest::pumpFor(0.2);

  // Dropped while decoding, with polls still posted.
  auto other = std::make_shared<VideoPlayer>();
  other->play(clip.string());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  other.reset();
  videotest::pumpFor(0.1);
}

TEST_F(VideoPlayerTest, PlaysClipsWithSoundThroughEveryQuietOutput) {
  auto clip = clips.pattern("tone.mp4", 64, 48, 10, 0.4, true);
  ASSERT_FALSE(clip.empty());
  for (VideoAudio audio : {VideoAudio::Dummy, VideoAudio::None}) {
    // The choice applies when the decoder library starts: no player is alive here.
    VideoPlayer::setAudio(audio);
    Recorder r;
    auto& player = r.player;
    player->setVolume(140);
    player->play(clip.string());
    ASSERT_TRUE(r.waitForEnd());
    EXPECT_TRUE(r.errors.empty()) << static_cast<int>(audio);
    EXPECT_EQ(player->volume(), 140);
  }
  VideoPlayer::setAudio(std::nullopt);
}

// The asset tree's cut-scenes and background video, all at once.
TEST(VideoPlayerAssetsTest, EveryGeneratedVideoPlaysToItsEndAtItsSize) {
  const char* src = std::getenv("PXE_SOURCE_DIR");
  const std::filesystem::path videos = std::filesystem::path(src ? src : "") / "gen/assets/videos";
  const char* names[] = {"cut1.mp4", "cut2.mp4", "cut3.mp4", "cut4.mp4", "daWeirdVid/dontDelete.webm"};
  if (!src || !std::filesystem::exists(videos / names[0])) GTEST_SKIP() << "the asset tree has not been generated";
  std::vector<std::unique_ptr<Recorder>> recorders;
  for (const char* name : names) {
    recorders.push_back(std::make_unique<Recorder>());
    EXPECT_TRUE(recorders.back()->player->play((videos / name).string())) << name;
  }
  ASSERT_TRUE(videotest::pumpUntil([&] {
    for (auto& r : recorders)
      if (r->ends == 0 && r->errors.empty()) return false;
    return true;
  }));
  for (size_t i = 0; i < recorders.size(); ++i) {
    const Recorder& r = *recorders[i];
    EXPECT_TRUE(r.errors.empty()) << names[i] << ": " << r.errors.front();
    EXPECT_EQ(r.ends, 1) << names[i];
    ASSERT_TRUE(r.player->bitmap()) << names[i];
    EXPECT_EQ(r.player->bitmap()->width(), 320) << names[i];
    EXPECT_EQ(r.player->bitmap()->height(), 240) << names[i];
  }
}

TEST(VideoPlayerAudioTest, ChoiceComesFromTheCallerThenTheEnvironment) {
  struct Env {
    const char* name;
    std::string saved;
    bool had;
    explicit Env(const char* n) : name(n), had(std::getenv(n) != nullptr) {
      if (had) saved = std::getenv(n);
    }
    ~Env() {
      if (had)
        setenv(name, saved.c_str(), 1);
      else
        unsetenv(name);
    }
  } videoAudio("PXE_VIDEO_AUDIO"), openal("ALSOFT_DRIVERS");
  struct Case {
    const char* video;  // null: unset
    const char* al;
    VideoAudio expected;
  };
  const Case cases[] = {
      {"none", "null", VideoAudio::None},     {"dummy", nullptr, VideoAudio::Dummy},
      {"system", "null", VideoAudio::System}, {nullptr, "null", VideoAudio::Dummy},
      {nullptr, nullptr, VideoAudio::System}, {"loud", "pulse", VideoAudio::System},
  };
  VideoPlayer::setAudio(std::nullopt);
  for (const Case& c : cases) {
    c.video ? setenv("PXE_VIDEO_AUDIO", c.video, 1) : unsetenv("PXE_VIDEO_AUDIO");
    c.al ? setenv("ALSOFT_DRIVERS", c.al, 1) : unsetenv("ALSOFT_DRIVERS");
    EXPECT_EQ(VideoPlayer::audio(), c.expected) << (c.video ? c.video : "-") << " " << (c.al ? c.al : "-");
  }
  VideoPlayer::setAudio(VideoAudio::None);
  EXPECT_EQ(VideoPlayer::audio(), VideoAudio::None);
  VideoPlayer::setAudio(std::nullopt);
}

}  // namespace
}  // namespace kit

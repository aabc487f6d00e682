#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "pxe/system/PxSound.h"

namespace pxe::test {
namespace {

using Clock = std::chrono::steady_clock;

// Real playing on OpenAL Soft's null output (ALSOFT_DRIVERS=null), with no
// game around: the sound is updated by hand as its owner list would.
class PxSoundDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::Audio::shutdown();
    ASSERT_TRUE(kit::Audio::hasDevice()) << "tests run with ALSOFT_DRIVERS=null";
  }
  void TearDown() override {
    audiotest::runUntil([] { return kit::Audio::activeChannels() == 0; });
    kit::Audio::shutdown();
    kit::runMainThreadTasks();
  }

  static std::shared_ptr<PxSound> tone(double ms, int* completions) {
    auto s = std::make_shared<PxSound>();
    s->loadEmbedded(kit::Sound::fromPcm(audiotest::tone(ms), 1, 44100), false, false, [completions] { ++*completions; });
    return s;
  }

  // Milliseconds from play to completion at a pitch.
  static double timeToComplete(double pitch) {
    int completions = 0;
    auto s = tone(200, &completions);
    s->play();
    if (!s->_channel) return -1;
    s->_channel->set_pitch(pitch);
    auto t0 = Clock::now();
    EXPECT_TRUE(audiotest::runUntil([&] {
      s->update(0);
      return completions > 0;
    }));
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
};

TEST_F(PxSoundDeviceTest, ToneAdvancesAndCompletesOnce) {
  int completions = 0;
  auto s = tone(200, &completions);
  EXPECT_DOUBLE_EQ(s->length(), 200);
  s->play();
  ASSERT_TRUE(s->playing());
  std::vector<double> times;
  ASSERT_TRUE(audiotest::runUntil([&] {
    s->update(0);
    if (s->playing()) times.push_back(s->time());
    return completions > 0;
  }));
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  EXPECT_GT(std::count_if(times.begin(), times.end(), [](double t) { return t > 0 && t < 200; }), 1)
      << "the position moves while the tone plays";
  EXPECT_FALSE(s->playing());
  EXPECT_FALSE(s->active());
  EXPECT_DOUBLE_EQ(s->time(), 0);
  audiotest::runFor(std::chrono::milliseconds(150));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(kit::Audio::activeChannels(), 0);
}

TEST_F(PxSoundDeviceTest, PitchTwoHalvesTheTimeToTheEnd) {
  double normal = timeToComplete(1);
  double doubled = timeToComplete(2);
  EXPECT_GT(normal, 150);
  EXPECT_GT(doubled, 60);
  EXPECT_LT(doubled, normal * 0.75);
}

}  // namespace
}  // namespace pxe::test

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "pxe/system/PxSound.h"

namespace pxe::test {
namespace {

// Real playing on OpenAL Soft's null output (ALSOFT_DRIVERS=null), with no
// game around: the sound is updated by hand as its owner list would. Tones
// are long enough for positions to be seen inside them when the test thread
// is scheduled late under load.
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
  static double updatedTime(PxSound& s) {
    s.update(0);
    return s.time();
  }
};

TEST_F(PxSoundDeviceTest, ToneAdvancesAndCompletesOnce) {
  int completions = 0;
  auto s = tone(600, &completions);
  EXPECT_DOUBLE_EQ(s->length(), 600);
  s->play();
  ASSERT_TRUE(s->playing());
  std::vector<double> times;
  ASSERT_TRUE(audiotest::runUntil([&] {
    s->update(0);
    if (s->playing()) times.push_back(s->time());
    return completions > 0;
  }));
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  EXPECT_GE(audiotest::distinctBetween(times, 0, 600), 2u) << "the position moves while the tone plays";
  EXPECT_FALSE(s->playing());
  EXPECT_FALSE(s->active());
  EXPECT_DOUBLE_EQ(s->time(), 0);
  ASSERT_TRUE(audiotest::settleChannels());
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(kit::Audio::activeChannels(), 0);
}

// Measured against a second sound on the same mixer rather than the wall
// clock, so that late scheduling cannot skew it.
TEST_F(PxSoundDeviceTest, PitchTwoAdvancesTwiceAsFast) {
  int completions = 0;
  auto normal = tone(2000, &completions);
  auto doubled = tone(2000, &completions);
  normal->play();
  doubled->play();
  ASSERT_TRUE(normal->_channel && doubled->_channel);
  doubled->_channel->set_pitch(2);
  auto read = [&] {
    return audiotest::readTogether([&] { return updatedTime(*doubled); }, [&] { return updatedTime(*normal); });
  };
  std::optional<audiotest::PositionPair> first, later;
  ASSERT_TRUE(audiotest::runUntil([&] { return (first = read()).has_value(); }));
  ASSERT_TRUE(audiotest::runUntil([&] { return (later = read()) && later->b - first->b >= 150; }));
  ASSERT_TRUE(doubled->playing()) << "still playing at the second reading";
  EXPECT_NEAR((later->a - first->a) / (later->b - first->b), 2, 0.02);
  normal->stop();
  doubled->stop();
  EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace pxe::test

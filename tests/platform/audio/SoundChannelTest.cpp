#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "AudioTestSupport.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/Sound.h"
#include "platform/display/Event.h"

using namespace std::chrono_literals;
using audiotest::LogCapture;
using audiotest::runFor;
using audiotest::runUntil;
using audiotest::tone;
using kit::Audio;
using kit::Event;
using kit::Sound;
using kit::SoundChannel;
using kit::SoundTransform;
using Clock = std::chrono::steady_clock;

namespace {

// Counts "soundComplete" deliveries of a channel. The tally is shared with
// the listener, so a late delivery after a failed wait touches nothing freed.
class Completions {
 public:
  explicit Completions(SoundChannel& channel) : count_(std::make_shared<int>(0)) {
    channel.addEventListener(Event::SOUND_COMPLETE, [c = count_](Event&) { ++*c; });
  }
  int count() const { return *count_; }

 private:
  std::shared_ptr<int> count_;
};

// Every behaviour runs twice: on the null output device, and with no device
// at all (sounds then play silently on the wall clock).
enum class Output { NullDevice, NoDevice };

class SoundChannelTest : public ::testing::TestWithParam<Output> {
 protected:
  void SetUp() override {
    Audio::shutdown();
    if (GetParam() == Output::NoDevice) {
      Audio::setDeviceName("no such output device");
      LogCapture log;
      EXPECT_FALSE(Audio::hasDevice());
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_NE(log.lines()[0].find("sounds play silently"), std::string::npos);
      EXPECT_FALSE(Audio::hasDevice());
      EXPECT_EQ(log.lines().size(), 1u) << "the failure is reported once";
    } else {
      ASSERT_TRUE(Audio::hasDevice()) << "tests run with ALSOFT_DRIVERS=null";
    }
  }
  void TearDown() override {
    runUntil([] { return Audio::activeChannels() == 0; });
    Audio::shutdown();
    Audio::setDeviceName(std::nullopt);
    kit::runMainThreadTasks();
  }

  static std::shared_ptr<Sound> toneSound(double ms) { return Sound::fromPcm(tone(ms), 1, 44100); }
};

TEST_P(SoundChannelTest, ToneAdvancesThenCompletesExactlyOnce) {
  // Long enough for positions to be seen inside it when the test thread is
  // scheduled late on a busy machine.
  auto sound = toneSound(2000);
  EXPECT_DOUBLE_EQ(sound->length(), 2000);
  auto channel = sound->play();
  ASSERT_TRUE(channel);
  EXPECT_TRUE(channel->playing());
  Completions done(*channel);
  std::vector<double> seen;
  ASSERT_TRUE(runUntil([&] {
    seen.push_back(channel->position());
    return done.count() > 0;
  }));
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_GE(audiotest::distinctBetween(seen, 0, 2000), 2u) << "the position moves while the tone plays";
  EXPECT_DOUBLE_EQ(channel->position(), 2000);
  EXPECT_FALSE(channel->playing());
  ASSERT_TRUE(audiotest::settleChannels());
  EXPECT_EQ(done.count(), 1);
  EXPECT_EQ(Audio::activeChannels(), 0);
}

// A start time is whatever a script passes: one past the end, or one no
// count of frames holds, starts at the end and completes at once; one
// before the start, or none at all, starts at the start.
TEST_P(SoundChannelTest, StartTimesAnywhereStartWithinTheSound) {
  struct Case {
    double startMs;
    double startsAt;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0, 0},       {-1, 0},      {-1e308, 0},   {-inf, 0},   {std::nan(""), 0},
      {999, 999},   {1000, 1000}, {1001, 1000},  {1e15, 1000}, {1e308, 1000},
      {inf, 0},  // no time at all: from the start, as NaN
  };
  auto sound = toneSound(1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startMs);
    auto channel = sound->play(c.startMs);
    ASSERT_TRUE(channel);
    Completions done(*channel);
    EXPECT_NEAR(channel->position(), c.startsAt, 1) << "where it starts";
    channel->stop();
  }
}

// Measured against a second channel of the same mixer (or clock) rather than
// the wall clock, so that late scheduling cannot skew it.
TEST_P(SoundChannelTest, PitchTwoAdvancesTwiceAsFast) {
  // Far longer than the readings take, however late they come.
  auto sound = toneSound(20000);
  auto normal = sound->play();
  auto doubled = sound->play();
  doubled->set_pitch(2);
  auto read = [&] {
    return audiotest::readTogether([&] { return doubled->position(); }, [&] { return normal->position(); });
  };
  std::optional<audiotest::PositionPair> first, later;
  ASSERT_TRUE(runUntil([&] { return (first = read()).has_value(); }));
  ASSERT_TRUE(runUntil([&] { return (later = read()) && later->b - first->b >= 150; }));
  ASSERT_LT(later->a, 20000) << "still playing at the second reading";
  EXPECT_NEAR((later->a - first->a) / (later->b - first->b), 2, 0.02);
  normal->stop();
  doubled->stop();
}

TEST_P(SoundChannelTest, PitchIsKeptWithinItsRange) {
  auto channel = toneSound(300)->play();
  struct Case {
    double set, expected;
  };
  for (Case c : {Case{1.5, 1.5}, Case{0.5, 0.5}, Case{100, SoundChannel::kMaxPitch},
                 Case{0, SoundChannel::kMinPitch}, Case{-3, SoundChannel::kMinPitch}, Case{NAN, SoundChannel::kMinPitch}}) {
    EXPECT_DOUBLE_EQ(channel->set_pitch(c.set), c.expected) << c.set;
    EXPECT_DOUBLE_EQ(channel->pitch(), c.expected) << c.set;
  }
  channel->stop();
}

TEST_P(SoundChannelTest, TransformRoundTripsAndIsClamped) {
  struct Case {
    SoundTransform set, expected;
  };
  const Case cases[] = {
      {{0.5, -0.25}, {0.5, -0.25}}, {{1, 1}, {1, 1}},   {{0, 0}, {0, 0}},
      {{-1, 2}, {0, 1}},            {{2, -3}, {2, -1}}, {{NAN, 0.5}, {0, 0.5}},
  };
  auto sound = toneSound(300);
  for (const Case& c : cases) {
    auto channel = sound->play(0, 0, c.set);
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->soundTransform(), c.expected);
    channel->set_soundTransform({0.3, 0.3});
    EXPECT_EQ(channel->soundTransform(), SoundTransform(0.3, 0.3));
    channel->set_soundTransform(c.set);
    EXPECT_EQ(channel->soundTransform(), c.expected);
    channel->stop();
  }
}

TEST_P(SoundChannelTest, StopPreventsCompletionAndFreezesThePosition) {
  // Long enough to be stopped inside it when the test thread is scheduled
  // late on a busy machine.
  auto channel = toneSound(1500)->play();
  Completions done(*channel);
  ASSERT_TRUE(runUntil([&] { return channel->position() > 20; }));
  channel->stop();
  double at = channel->position();
  EXPECT_LT(at, 1500);
  EXPECT_FALSE(channel->playing());
  // Past the time the tone would have ended.
  runFor(1600ms);
  EXPECT_EQ(done.count(), 0);
  EXPECT_DOUBLE_EQ(channel->position(), at);
  channel->stop();
  EXPECT_EQ(Audio::activeChannels(), 0);
}

TEST_P(SoundChannelTest, StopBetweenTheEndAndItsDeliveryStillPreventsCompletion) {
  auto channel = toneSound(30)->play();
  Completions done(*channel);
  // The end is noticed off the frame loop; it is only delivered by it, which
  // does not run until the stop.
  auto deadline = Clock::now() + 60s;
  while (channel->playing() && Clock::now() < deadline) std::this_thread::sleep_for(2ms);
  ASSERT_FALSE(channel->playing());
  channel->stop();
  ASSERT_TRUE(audiotest::settleChannels());
  EXPECT_EQ(done.count(), 0);
}

TEST_P(SoundChannelTest, LoopsReplayFromTheStartTimeAndCompleteOnce) {
  // Passes of 800 ms: a restart is seen even when the test thread is
  // scheduled late on a busy machine.
  auto channel = toneSound(820)->play(20, 2);
  Completions done(*channel);
  std::vector<double> seen;
  ASSERT_TRUE(runUntil([&] {
    seen.push_back(channel->position());
    return done.count() > 0;
  }));
  EXPECT_GE(seen.front(), 20);
  EXPECT_EQ(audiotest::countWraps(seen), 2);
  EXPECT_DOUBLE_EQ(channel->position(), 820);
  ASSERT_TRUE(audiotest::settleChannels());
  EXPECT_EQ(done.count(), 1);
}

TEST_P(SoundChannelTest, NothingToPlayCompletesAtOnce) {
  struct Case {
    std::shared_ptr<Sound> sound;
    double start;
    double endPosition;
  };
  const Case cases[] = {
      {std::make_shared<Sound>(), 0, 0},
      {toneSound(100), 500, 100},
      {toneSound(100), 100, 100},
  };
  for (const Case& c : cases) {
    auto channel = c.sound->play(c.start);
    ASSERT_TRUE(channel);
    Completions done(*channel);
    EXPECT_EQ(done.count(), 0) << "delivered by the frame loop, not inside play";
    ASSERT_TRUE(runUntil([&] { return done.count() > 0; }));
    ASSERT_TRUE(audiotest::settleChannels());
    EXPECT_EQ(done.count(), 1);
    EXPECT_DOUBLE_EQ(channel->position(), c.endPosition);
  }
}

TEST_P(SoundChannelTest, ManyOverlappingSoundsAllCompleteAndAreReleased) {
  auto sound = toneSound(60);
  auto completions = std::make_shared<int>(0);
  for (int i = 0; i < 40; ++i) {
    auto channel = sound->play(i % 30);
    ASSERT_TRUE(channel);
    channel->addEventListener(Event::SOUND_COMPLETE, [completions](Event&) { ++*completions; });
  }
  // Nobody keeps the channels: they play on and are released at their end.
  ASSERT_TRUE(runUntil([&] { return *completions == 40; }));
  ASSERT_TRUE(audiotest::settleChannels());
  EXPECT_EQ(*completions, 40);
}

TEST_P(SoundChannelTest, PeaksFollowTheToneAndTheVolume) {
  // Far longer than the test: both are still playing when their peaks are read.
  auto sound = Sound::fromPcm(tone(3000, 44100, 2, 0.5), 2, 44100);
  auto full = sound->play();
  auto half = sound->play(0, 0, SoundTransform(0.5));
  EXPECT_NEAR(full->leftPeak(), 0.5, 0.02);
  EXPECT_NEAR(full->rightPeak(), 0.5, 0.02);
  EXPECT_NEAR(half->leftPeak(), 0.25, 0.02);
  full->stop();
  EXPECT_EQ(full->leftPeak(), 0);
  half->stop();
}

TEST_P(SoundChannelTest, ShutdownStopsChannelsSilentlyAndSoundsPlayAgainAfter) {
  auto sound = toneSound(150);
  auto channel = sound->play();
  Completions done(*channel);
  Audio::shutdown();
  EXPECT_FALSE(channel->playing());
  EXPECT_EQ(Audio::activeChannels(), 0);
  runFor(200ms);
  EXPECT_EQ(done.count(), 0);

  auto again = sound->play();
  ASSERT_TRUE(again);
  Completions doneAgain(*again);
  ASSERT_TRUE(runUntil([&] { return doneAgain.count() > 0; }));
  EXPECT_DOUBLE_EQ(again->position(), 150);
}

TEST_P(SoundChannelTest, ClosedSoundIsEmptyWhileItsChannelPlaysOn) {
  auto sound = toneSound(120);
  auto channel = sound->play();
  Completions done(*channel);
  sound->close();
  EXPECT_EQ(sound->length(), 0);
  EXPECT_FALSE(sound->hasAudio());
  ASSERT_TRUE(runUntil([&] { return done.count() > 0; }));
  EXPECT_DOUBLE_EQ(channel->position(), 120);
}

INSTANTIATE_TEST_SUITE_P(Outputs, SoundChannelTest, ::testing::Values(Output::NullDevice, Output::NoDevice),
                         [](const auto& info) { return info.param == Output::NullDevice ? "NullDevice" : "NoDevice"; });

TEST(SoundChannelByName, PositionPitchAndStopAreReachableByName) {
  auto channel = Sound::fromPcm(tone(300), 1, 44100)->play();
  ASSERT_TRUE(channel);
  EXPECT_TRUE(channel->setProperty("pitch", 1.25));
  EXPECT_DOUBLE_EQ(channel->pitch(), 1.25);
  EXPECT_TRUE(channel->getProperty("position").isNumber());
  channel->callMethod("stop");
  EXPECT_FALSE(channel->getProperty("playing").asBool());
}

}  // namespace

namespace {

class ManualTime : public ::testing::Test {
 protected:
  void SetUp() override { Audio::useManualTime(true); }
  void TearDown() override {
    Audio::useManualTime(false);
    kit::runMainThreadTasks();
  }
};

TEST_F(ManualTime, PositionsAndEndsFollowOnlyTheSteppedClock) {
  EXPECT_FALSE(Audio::hasDevice());
  auto sound = Sound::fromPcm(tone(200), 1, 44100);
  auto normal = sound->play();
  auto fast = sound->play();
  auto looped = sound->play(100, 1);
  fast->set_pitch(2);
  Completions normalDone(*normal), fastDone(*fast), loopedDone(*looped);

  std::this_thread::sleep_for(20ms);
  EXPECT_DOUBLE_EQ(normal->position(), 0) << "wall time does not count";

  struct Step {
    double advance;
    double normal, fast, looped;
    int normalCount, fastCount, loopedCount;
  };
  const Step steps[] = {
      {50, 50, 100, 150, 0, 0, 0},
      {49, 99, 198, 199, 0, 0, 0},
      {1, 100, 200, 100, 0, 1, 0},
      {99, 199, 200, 199, 0, 1, 0},
      {1, 200, 200, 200, 1, 1, 1},
      {500, 200, 200, 200, 1, 1, 1},
  };
  for (const Step& s : steps) {
    Audio::advanceTime(s.advance);
    kit::runMainThreadTasks();
    EXPECT_NEAR(normal->position(), s.normal, 0.05);
    EXPECT_NEAR(fast->position(), s.fast, 0.05);
    EXPECT_NEAR(looped->position(), s.looped, 0.05);
    EXPECT_EQ(normalDone.count(), s.normalCount);
    EXPECT_EQ(fastDone.count(), s.fastCount);
    EXPECT_EQ(loopedDone.count(), s.loopedCount);
  }
  EXPECT_EQ(Audio::activeChannels(), 0);
}

TEST_F(ManualTime, PitchChangesApplyFromTheirMoment) {
  auto channel = Sound::fromPcm(tone(300), 1, 44100)->play();
  Audio::advanceTime(100);
  channel->set_pitch(0.5);
  Audio::advanceTime(100);
  EXPECT_NEAR(channel->position(), 150, 0.05);
  channel->set_pitch(3);
  Audio::advanceTime(40);
  EXPECT_NEAR(channel->position(), 270, 0.05);
  channel->stop();
}

// Manual time through a device that the stepped clock mixes: real sources
// and buffers, so positions come from the device's mixer, within a frame or
// two of the clock, and an end is heard within a mixing slice.
class ManualTimeThroughDevice : public ::testing::Test {
 protected:
  void SetUp() override { Audio::useManualTime(true, true); }
  void TearDown() override {
    Audio::useManualTime(false);
    kit::runMainThreadTasks();
  }
};

TEST_F(ManualTimeThroughDevice, BufferedAndStreamedSoundsKeepToTheClockAndLeaveNothingOnTheDevice) {
  ASSERT_TRUE(Audio::hasDevice());
  struct Case {
    Sound::Loading loading;
    double pitch;
  };
  // Streams run over many refills in steps longer than a mixing slice.
  for (const Case c : {Case{Sound::Loading::Decode, 1}, Case{Sound::Loading::Stream, 1},
                       Case{Sound::Loading::Stream, 2}}) {
    SCOPED_TRACE(c.pitch);
    auto sound = Sound::fromBytes(audiotest::encodeOgg(tone(3000, 44100, 2), 2, 44100), "song", c.loading);
    ASSERT_EQ(sound->streamed(), c.loading == Sound::Loading::Stream);
    auto channel = sound->play();
    channel->set_pitch(c.pitch);
    Completions done(*channel);
    std::this_thread::sleep_for(20ms);
    EXPECT_NEAR(channel->position(), 0, 0.1) << "wall time does not count";
    const int steps = static_cast<int>(3000 / c.pitch / 100);
    for (int step = 1; step < steps; ++step) {
      Audio::advanceTime(100);
      kit::runMainThreadTasks();
      ASSERT_NEAR(channel->position(), step * 100.0 * c.pitch, 0.5) << "step " << step;
    }
    EXPECT_EQ(done.count(), 0);
    Audio::advanceTime(100 + 20);
    kit::runMainThreadTasks();
    EXPECT_EQ(done.count(), 1);
    EXPECT_DOUBLE_EQ(channel->position(), 3000);
    channel.reset();
    sound.reset();
    EXPECT_EQ(Audio::activeChannels(), 0);
    EXPECT_EQ(kit::AudioDevice::liveSources(), 0u);
    EXPECT_EQ(kit::AudioDevice::liveBuffers(), 0u);
  }
}

}  // namespace

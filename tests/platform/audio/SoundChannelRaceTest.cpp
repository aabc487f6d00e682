#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "AudioTestSupport.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/Sound.h"
#include "platform/display/Event.h"

using namespace std::chrono_literals;
using audiotest::encodeOgg;
using audiotest::runUntil;
using audiotest::tone;
using kit::Audio;
using kit::AudioDevice;
using kit::Event;
using kit::Sound;
using kit::SoundChannel;
using Checkpoint = kit::SoundChannel::Checkpoint;

namespace {

// Holds the first thread that reaches a checkpoint, once armed, until the
// mixer has played everything queued on the source and stopped it: what a
// long preemption under heavy load does, made certain.
class StallOnce {
 public:
  explicit StallOnce(Checkpoint at) : state_(std::make_shared<State>()) {
    SoundChannel::setCheckpointHook([s = state_, at](Checkpoint reached, uint32_t source) {
      if (reached != at || !s->armed.exchange(false)) return;
      auto deadline = std::chrono::steady_clock::now() + 60s;
      while (AudioDevice::isPlaying(source) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
      s->sourceStopped = !AudioDevice::isPlaying(source);
      s->over = true;
    });
  }
  ~StallOnce() { SoundChannel::setCheckpointHook(nullptr); }
  void arm() { state_->armed = true; }
  bool over() const { return state_->over; }
  bool sourceStopped() const { return state_->sourceStopped; }

 private:
  struct State {
    std::atomic<bool> armed{false}, over{false}, sourceStopped{false};
  };
  std::shared_ptr<State> state_;
};

// Counts "soundComplete" of a channel; shared with the listener so that a
// late delivery touches nothing freed.
std::shared_ptr<int> countCompletions(SoundChannel& channel) {
  auto count = std::make_shared<int>(0);
  channel.addEventListener(Event::SOUND_COMPLETE, [count](Event&) { ++*count; });
  return count;
}

class SoundChannelRaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Audio::shutdown();
    ASSERT_TRUE(Audio::hasDevice()) << "tests run with ALSOFT_DRIVERS=null";
  }
  void TearDown() override {
    SoundChannel::setCheckpointHook(nullptr);
    runUntil([] { return Audio::activeChannels() == 0; });
    Audio::shutdown();
    kit::runMainThreadTasks();
  }
};

// A reader is held up between the reads that make up a position while the
// source plays all it has and stops: the reading says where playing stopped,
// never the start of what was queued. A stream with more to come has run
// dry under that reader (the audio thread waits for the same lock): it is
// started again from there.
TEST_F(SoundChannelRaceTest, PositionReadAcrossAStopSaysWherePlayingStopped) {
  constexpr int kRate = 16000;  // every stream buffer exactly one chunk long
  const double queuedMs = SoundChannel::kStreamBuffers * SoundChannel::kStreamChunkSeconds * 1000;
  auto streamed = [](double ms) {
    return Sound::fromBytes(encodeOgg(tone(ms, kRate), 1, kRate), "streamed", Sound::Loading::Stream);
  };
  struct Case {
    const char* name;
    std::shared_ptr<Sound> sound;
    double atStall;
  };
  const Case cases[] = {
      {"decoded", Sound::fromPcm(tone(300, kRate), 1, kRate), 300},
      {"streamed, all of it queued", streamed(300), 300},
      {"streamed, running dry", streamed(800), 100 + queuedMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StallOnce stall(Checkpoint::PositionRead);
    auto channel = c.sound->play(100);
    ASSERT_TRUE(channel);
    auto completions = countCompletions(*channel);
    stall.arm();
    std::vector<double> positions = {channel->position()};
    ASSERT_TRUE(stall.over());
    ASSERT_TRUE(stall.sourceStopped());
    EXPECT_DOUBLE_EQ(positions[0], c.atStall);
    ASSERT_TRUE(runUntil([&] {
      positions.push_back(channel->position());
      return *completions > 0;
    }));
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    ASSERT_TRUE(audiotest::settleChannels());
    EXPECT_EQ(*completions, 1);
    EXPECT_DOUBLE_EQ(channel->position(), c.sound->length());
  }
}

// The source runs dry while the audio thread is refilling its queue: it is
// started again where it stopped, and the position carries on from there.
TEST_F(SoundChannelRaceTest, StreamRunningDryDuringARefillResumesWhereItStopped) {
  constexpr int kRate = 16000;  // every buffer exactly one chunk long
  constexpr double kLength = 750;
  const double queuedMs = SoundChannel::kStreamBuffers * SoundChannel::kStreamChunkSeconds * 1000;
  auto sound = Sound::fromBytes(encodeOgg(tone(kLength, kRate), 1, kRate), "song", Sound::Loading::Stream);
  ASSERT_TRUE(sound->streamed());
  struct Case {
    double pitch;
    int loops;
  };
  for (Case c : {Case{1, 0}, Case{2, 1}}) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << ", loops " << c.loops);
    StallOnce stall(Checkpoint::StreamRefill);
    stall.arm();
    auto channel = sound->play(0, c.loops);
    ASSERT_TRUE(channel);
    channel->set_pitch(c.pitch);
    auto completions = countCompletions(*channel);
    std::vector<double> positions;
    double firstAfterStall = -1;
    ASSERT_TRUE(runUntil([&] {
      bool stalled = stall.over();
      positions.push_back(channel->position());
      if (stalled && firstAfterStall < 0) firstAfterStall = positions.back();
      return *completions > 0;
    }));
    ASSERT_TRUE(stall.sourceStopped());
    EXPECT_GE(firstAfterStall, queuedMs) << "everything queued before the stall was played";
    EXPECT_EQ(audiotest::countWraps(positions), c.loops);
    ASSERT_TRUE(audiotest::settleChannels());
    EXPECT_EQ(*completions, 1);
    EXPECT_DOUBLE_EQ(channel->position(), kLength);
  }
}

}  // namespace

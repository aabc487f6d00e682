#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "AudioTestSupport.h"
#include "platform/assets/Assets.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioData.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/SoundCache.h"
#include "platform/audio/SoundChannel.h"

using audiotest::encodeOgg;
using audiotest::LogCapture;
using audiotest::TempDir;
using audiotest::tone;
using kit::Sound;
using kit::SoundCache;

namespace {

class SoundCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldRoot_ = kit::Assets::root();
    kit::Assets::setRoot(dir_.path());
  }
  void TearDown() override { kit::Assets::setRoot(oldRoot_); }

  TempDir dir_;
  std::filesystem::path oldRoot_;
};

TEST_F(SoundCacheTest, SameIdGivesTheSameSoundUntilRemoved) {
  dir_.write("sounds/a.ogg", encodeOgg(tone(80), 1, 44100));
  SoundCache cache;
  EXPECT_FALSE(cache.contains("sounds/a.ogg"));
  EXPECT_EQ(cache.find("sounds/a.ogg"), nullptr);
  auto first = cache.get("sounds/a.ogg");
  EXPECT_DOUBLE_EQ(first->length(), 80);
  EXPECT_EQ(cache.get("sounds/a.ogg"), first);
  EXPECT_EQ(cache.find("sounds/a.ogg"), first);
  cache.remove("sounds/a.ogg");
  auto second = cache.get("sounds/a.ogg");
  EXPECT_NE(second, first);
  cache.clear();
  EXPECT_FALSE(cache.contains("sounds/a.ogg"));

  auto own = Sound::fromPcm(tone(10), 1, 44100);
  cache.put("made", own);
  EXPECT_EQ(cache.get("made"), own);
}

TEST_F(SoundCacheTest, MissingAudioIsReportedOnceAndCachedSilent) {
  SoundCache cache;
  LogCapture log;
  auto a = cache.get("sounds/none.ogg");
  auto b = cache.get("sounds/none.ogg");
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a->hasAudio());
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(SoundCacheTest, TwoThreadsShareOneLoadPerId) {
  // Real sounds and missing ones: a missing id logs once per load, so the
  // count of lines tells how often each was loaded.
  std::vector<std::string> ids;
  for (int i = 0; i < 6; ++i) {
    std::string id = "songs/s" + std::to_string(i) + "/Inst.ogg";
    dir_.write(id, encodeOgg(tone(40 + 10 * i), 1, 22050));
    ids.push_back(id);
    ids.push_back("songs/s" + std::to_string(i) + "/Voices.ogg");  // missing
  }
  SoundCache cache;
  LogCapture log;
  std::vector<std::shared_ptr<Sound>> seenA(ids.size()), seenB(ids.size());
  std::atomic<int> ready{0};
  auto worker = [&](std::vector<std::shared_ptr<Sound>>& seen, bool reversed) {
    ++ready;
    while (ready < 2) std::this_thread::yield();
    for (size_t k = 0; k < ids.size(); ++k) {
      size_t i = reversed ? ids.size() - 1 - k : k;
      seen[i] = cache.get(ids[i]);
    }
  };
  std::thread a(worker, std::ref(seenA), false);
  std::thread b(worker, std::ref(seenB), true);
  a.join();
  b.join();
  std::set<Sound*> distinct;
  for (size_t i = 0; i < ids.size(); ++i) {
    ASSERT_TRUE(seenA[i]) << ids[i];
    EXPECT_EQ(seenA[i], seenB[i]) << ids[i];
    EXPECT_EQ(seenA[i], cache.get(ids[i]));
    distinct.insert(seenA[i].get());
  }
  EXPECT_EQ(distinct.size(), ids.size());
  EXPECT_EQ(log.lines().size(), 6u) << "each missing id was loaded once";
}

// What the cache's sounds add to the device's buffers, as it counts them:
// one for each short sound from its first play on, however often it plays
// and under however many ids; none for a streamed sound once its channel is
// done; none left from a device closed since.
TEST_F(SoundCacheTest, CountsTheDeviceBuffersItsSoundsHold) {
  kit::Audio::shutdown();
  ASSERT_TRUE(kit::Audio::hasDevice()) << "tests run with ALSOFT_DRIVERS=null";
  dir_.write("sounds/a.ogg", encodeOgg(tone(80), 1, 44100));
  dir_.write("sounds/b.ogg", encodeOgg(tone(60), 1, 44100));
  ASSERT_EQ(kit::AudioDevice::liveBuffers(), 0u);
  auto playOnce = [](const std::shared_ptr<Sound>& sound) {
    auto channel = sound->play();
    ASSERT_TRUE(channel);
    channel->stop();
  };
  {
    SoundCache cache;
    auto a = cache.get("sounds/a.ogg");
    auto b = cache.get("sounds/b.ogg");
    cache.put("sounds/a-again.ogg", a);
    auto streamed = Sound::fromBytes(encodeOgg(tone(300), 1, 44100), "streamed", Sound::Loading::Stream);
    cache.put("streamed", streamed);
    cache.get("sounds/none.ogg");  // missing: silent
    EXPECT_EQ(cache.deviceBuffers(), 0u) << "none before a first play";

    const struct {
      const char* name;
      std::shared_ptr<Sound> sound;
      size_t cached;
    } plays[] = {{"a", a, 1}, {"a again", a, 1}, {"streamed", streamed, 1}, {"b", b, 2}};
    for (const auto& p : plays) {
      SCOPED_TRACE(p.name);
      playOnce(p.sound);
      EXPECT_EQ(cache.deviceBuffers(), p.cached);
      EXPECT_EQ(kit::AudioDevice::liveBuffers(), p.cached);
    }

    kit::Audio::shutdown();
    ASSERT_TRUE(kit::Audio::hasDevice());
    EXPECT_EQ(cache.deviceBuffers(), 0u) << "the closed device's buffers went with it";
    playOnce(b);
    EXPECT_EQ(cache.deviceBuffers(), 1u);
    EXPECT_EQ(kit::AudioDevice::liveBuffers(), 1u);
  }
  EXPECT_EQ(kit::AudioDevice::liveBuffers(), 0u) << "the buffers go with the cache's sounds";
  kit::Audio::shutdown();
}

TEST(SoundCacheShared, IsOneInstance) { EXPECT_EQ(&SoundCache::shared(), &SoundCache::shared()); }

// The shared cache keys sounds by asset id, and an id names a file under
// the root: set to another root, it gives that root's sound, a short one
// decoded as a long one streamed, even when the first root's folder is
// gone (a streamed sound kept from there could never play again). The same
// root set again keeps what it holds.
TEST_F(SoundCacheTest, TheSharedCacheGivesEachRootItsOwnSound) {
  const double longMs = kit::AudioData::kStreamAboveMs + 500;
  const struct {
    const char* name;
    double firstMs, secondMs;
    bool removeFirst;
  } cases[] = {
      {"decoded", 80, 120, false},
      {"decoded, first root removed", 80, 120, true},
      {"streamed", longMs, longMs + 1000, false},
      {"streamed, first root removed", longMs, longMs + 1000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "songs/x/Voices.ogg";
    auto first = std::make_unique<TempDir>();
    TempDir second;
    first->write(id, encodeOgg(tone(c.firstMs, 8000), 1, 8000));
    second.write(id, encodeOgg(tone(c.secondMs, 8000), 1, 8000));
    kit::Assets::setRoot(first->path());
    auto before = SoundCache::shared().get(id);
    ASSERT_NEAR(before->length(), c.firstMs, 1);
    ASSERT_EQ(before->streamed(), c.firstMs > kit::AudioData::kStreamAboveMs);
    kit::Assets::setRoot(first->path() / "");
    EXPECT_EQ(SoundCache::shared().get(id), before) << "the same root, spelled with a closing slash";

    if (c.removeFirst) first.reset();
    kit::Assets::setRoot(second.path());
    EXPECT_FALSE(SoundCache::shared().contains(id));
    LogCapture log;
    auto after = SoundCache::shared().get(id);
    EXPECT_NEAR(after->length(), c.secondMs, 1);
    auto channel = after->play();
    ASSERT_TRUE(channel);
    EXPECT_TRUE(channel->playing());
    channel->stop();
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  }
  kit::Assets::setRoot(dir_.path());
}

}  // namespace

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "AudioTestSupport.h"
#include "platform/assets/Assets.h"
#include "platform/audio/SoundCache.h"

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

TEST(SoundCacheShared, IsOneInstance) { EXPECT_EQ(&SoundCache::shared(), &SoundCache::shared()); }

}  // namespace

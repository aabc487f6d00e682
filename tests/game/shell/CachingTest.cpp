#include <algorithm>
#include <memory>
#include <vector>

#include "ShellFixture.h"
#include "game/settings/SaveSlotData.h"
#include "platform/audio/AudioData.h"
#include "platform/audio/AudioTestSupport.h"
#include "platform/core/HeldBytes.h"
#include "platform/audio/SoundCache.h"
#include "pxe/PxSprite.h"
#include "pxe/input/PxMouse.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"

namespace game::test {
namespace {

// The preloading screen with a stand-in for the title screen.
struct TestCaching : Caching {
  using Caching::nextPictures;
  int titleScreens = 0;
  std::shared_ptr<pxe::PxState> title;
  std::shared_ptr<pxe::PxState> nextState() override {
    titleScreens++;
    title = std::make_shared<pxe::PxState>();
    return title;
  }
};

class CachingTest : public ShellTest {
 protected:
  void TearDown() override {
    // The screen's picture thread reads the asset root: the screen goes
    // with the game, before the root is put back.
    caching.reset();
    ShellTest::TearDown();
  }
  void start() {
    startGame([this] {
      caching = std::make_shared<TestCaching>();
      return caching;
    });
  }
  // Values in the game's slot before the game starts, as a previous run left them.
  void saveBeforeStart(const std::string& name, kit::Value value) {
    pxe::PxSave slot;
    slot.bind("plovik", "zelvorin99");
    slot.data.set(name, std::move(value));
    slot.flush();
  }
  bool waitForCompletion() {
    return runUntil([this] { return caching->loaded; });
  }
  // A tree of the shell's own pictures and sheets, without songs.
  void fixtureWithPictures(const std::vector<std::string>& skippedSheets = {}) {
    useFixtureTree();
    if (!generatedTree()) return;
    for (const char* picture : {"loadingScreen1", "loadingScreen2"})
      copyFromTree(std::string("assets/mirelok/images/") + picture + ".png");
    for (const auto& sheet : CachedFrames::SHEETS) {
      if (std::find(skippedSheets.begin(), skippedSheets.end(), sheet.key) != skippedSheets.end()) continue;
      copyFromTree(std::string("assets/mirelok/images/") + sheet.path + ".png");
      copyFromTree(std::string("assets/mirelok/images/") + sheet.path + ".xml");
    }
  }

  std::shared_ptr<TestCaching> caching;
};

TEST_F(CachingTest, CachesEverySongOfTheGeneratedTreeThenFadesAndSwitchesOnce) {
  SKIP_WITHOUT_GENERATED_TREE();
  start();
  EXPECT_EQ(pxe::PxG::save->name, std::optional<std::string>("plovik"));
  EXPECT_EQ(pxe::PxG::save->path, std::optional<std::string>("zelvorin99"));
  EXPECT_EQ(caching->text->x(), 520);
  EXPECT_EQ(caching->text->y(), 660);
  EXPECT_EQ(caching->toBeDone, static_cast<int>(kit::Assets::list(kit::Input::Sound, "assets/songs").size()));
  EXPECT_GT(caching->toBeDone, 0);
  EXPECT_EQ(caching->loadingImage->alpha(), 0);

  ASSERT_TRUE(waitForCompletion());
  EXPECT_EQ(caching->done.load(), caching->toBeDone);
  EXPECT_EQ(CachedFrames::cachedInstance->numba.load(), 12);
  EXPECT_EQ(CachedFrames::cachedInstance->progress.load(), 100);
  EXPECT_TRUE(kit::SoundCache::shared().contains("assets/songs/calvorne/Inst.ogg"));
  EXPECT_TRUE(kit::SoundCache::shared().contains("assets/songs/quarryclash/Voices.ogg"));
  EXPECT_EQ(caching->loadingImage->alpha(), 0);
  EXPECT_EQ(caching->loadingDone->alpha(), 1);

  // Half way through the one-second fade (quadratic in and out).
  runUpdates(60);
  EXPECT_NEAR(caching->loadingDone->alpha(), 0.5, 0.03);
  EXPECT_EQ(caching->titleScreens, 0);

  runUpdates(64);
  EXPECT_EQ(caching->titleScreens, 1);
  EXPECT_EQ(pxe::PxG::state(), caching->title);
  ASSERT_TRUE(Caching::completeSound);
  EXPECT_TRUE(Caching::completeSound->playing());
}

// The title's pictures are decoded during the closing fade, into the cache
// the title reads them from; a screen that follows and uses none of them
// (the stand-in here) leaves none of them cached.
TEST_F(CachingTest, TheTitlesPicturesAreCachedDuringTheFadeAndGoWithAScreenThatDoesNotUseThem) {
  SKIP_WITHOUT_GENERATED_TREE();
  start();
  ASSERT_TRUE(waitForCompletion());
  const auto ids = caching->nextPictures();
  ASSERT_FALSE(ids.empty());
  auto allCached = [&ids] {
    return std::all_of(ids.begin(), ids.end(), [](const std::string& id) { return pxe::PxG::bitmap->get(id) != nullptr; });
  };
  ASSERT_TRUE(runUntil(allCached, 1));
  EXPECT_EQ(caching->titleScreens, 0);

  ASSERT_TRUE(runUntil([this] { return pxe::PxG::state() == caching->title; }));
  for (const auto& id : ids) EXPECT_FALSE(pxe::PxG::bitmap->get(id)) << id;
}

TEST_F(CachingTest, ProgressTextShowsTheSheetPercentage) {
  const std::vector<std::string> expected = {"Loading... (0)",     "Loading... (8.33)",  "Loading... (16.67)",
                                             "Loading... (25)",    "Loading... (33.33)", "Loading... (41.67)",
                                             "Loading... (50)",    "Loading... (58.33)", "Loading... (66.67)",
                                             "Loading... (75)",    "Loading... (83.33)", "Loading... (91.67)",
                                             "Loading... (100)"};
  for (int sheets = 0; sheets <= 12; ++sheets) EXPECT_EQ(Caching::progressText(sheets), expected[sheets]);
}

TEST_F(CachingTest, WithoutSongsAndWithAMissingSheetItStillCompletes) {
  fixtureWithPictures({"up"});
  start();
  EXPECT_EQ(caching->toBeDone, 0);
  ASSERT_TRUE(waitForCompletion());
  EXPECT_EQ(caching->text->text(), "Loading...");
  EXPECT_EQ(CachedFrames::cachedInstance->numba.load(), 12);
  EXPECT_FALSE(CachedFrames::cachedInstance->fromSparrow("up", "characters/Mirk/Up"));
  // The title's pictures still decode on a thread of their own.
  const std::vector<std::string> logged = slots.loggedLines();
  EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                          [](const std::string& line) { return line.find("\"up\"") != std::string::npos; }));
  if (generatedTree()) { EXPECT_TRUE(CachedFrames::cachedInstance->fromSparrow("idle", "characters/Mirk/Idle")); }
}

TEST_F(CachingTest, AFileInTheSongFolderCountsAsDone) {
  useFixtureTree();
  write("assets/songs/readme.txt", "not a song");
  start();
  EXPECT_EQ(caching->music, std::vector<std::string>{"readme.txt"});
  ASSERT_TRUE(waitForCompletion());
  EXPECT_EQ(caching->done.load(), 1);
}

// Music is streamed, but preloading decodes whole what says it is short: a
// song's music whose last page says 5 s and holds far more is cut at the
// bound of a decoded sound, so what the preloading screen keeps stays within
// that bound however long the file goes on, and the game goes on to the title.
TEST_F(CachingTest, MusicThatSaysItIsShortIsPreloadedOnlyToTheDecodedBound) {
  useFixtureTree();
  constexpr int kRate = 8000;
  const double bound = kit::AudioData::kMostDecodedMs;
  const auto bytes = audiotest::sayingFrames(
      audiotest::encodeOgg(audiotest::tone(bound + 2000, kRate, 2), 2, kRate), 5 * kRate);
  write("assets/songs/liar/Inst.ogg", std::string(bytes.begin(), bytes.end()));
  kit::AssetLibraries::addLibrary(kit::AssetLibraries::parseManifest(
      "songs", R"({"assets": [{"id": "assets/songs/liar/Inst.ogg", "type": "MUSIC"}]})"));
  // Cached, and named, by the file the library's id stands for.
  const std::string id = "assets/songs/liar/Inst.ogg";
  kit::SoundCache::shared().remove(id);
  const int64_t before = kit::HeldBytes::get(kit::Held::Sounds);
  start();
  ASSERT_TRUE(waitForCompletion());
  auto sound = kit::SoundCache::shared().find(id);
  ASSERT_TRUE(sound);
  EXPECT_DOUBLE_EQ(sound->length(), bound);
  EXPECT_LE(kit::HeldBytes::get(kit::Held::Sounds) - before, int64_t(bound) * kRate / 1000 * 2 * 2);
  const std::vector<std::string> logged = slots.loggedLines();
  EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                          [&](const std::string& line) {
                            return line.find("sound \"" + id + "\": it holds more than the 12000 ms") != std::string::npos;
                          }),
            1);
  ASSERT_TRUE(runUntil([this] { return caching->titleScreens == 1; }));
  kit::SoundCache::shared().remove(id);
}

TEST_F(CachingTest, SavedImageCachingMakesLaterGraphicsPersistentButNotItsPictures) {
  fixtureWithPictures();
  saveBeforeStart("cacheImages", true);
  start();
  EXPECT_TRUE(pxe::PxGraphic::defaultPersist);
  if (generatedTree()) {
    ASSERT_TRUE(caching->loadingImage->graphic());
    EXPECT_FALSE(caching->loadingImage->graphic()->persist);
    EXPECT_FALSE(caching->loadingDone->graphic()->persist);
  }
  EXPECT_TRUE(pxe::PxG::bitmap->create(8, 8, 0xFF00FF00)->persist);
}

TEST_F(CachingTest, VolumeAndMuteSavedByTheGameAreReadBack) {
  useFixtureTree();
  saveBeforeStart("volume", 0.3);
  saveBeforeStart("mute", true);
  start();
  EXPECT_DOUBLE_EQ(pxe::PxG::sound->volume, 0.3);
  EXPECT_TRUE(pxe::PxG::sound->muted);
}

TEST_F(CachingTest, TheMouseHidesAndTheSettingsAreFilled) {
  useFixtureTree();
  start();
  EXPECT_FALSE(pxe::PxG::mouse()->visible());
  EXPECT_FALSE(SaveSlotData::isMissing("fpsCap"));
  EXPECT_TRUE(PlayerSettings::player1);
}

}  // namespace
}  // namespace game::test

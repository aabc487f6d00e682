/*
 * Loads the character sheets on background threads and checks what the rest of the game can rely
 * on afterwards. A load makes a new current cache, whose loader fills the engine's shared graphic
 * cache while its atomic count and percentage rise. The tests take that cache right after starting
 * it, join its loader, and only then look at graphics and cut frames. Two tests build a cache by
 * hand and load a single sheet, which keeps frame cutting apart from the threads.
 */
#include <algorithm>
#include <memory>
#include <set>
#include <thread>

#include "ShellFixture.h"
#include "platform/assets/Assets.h"
#include "platform/gfx/BitmapData.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/graphics/frames/PxFrame.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "support/RealTime.h"

namespace game::test {
namespace {

class CachedFramesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    startGame();
  }
  // Joins the loader, so the checks that follow read final values rather than a load still under
  // way.
  static void waitFor(const std::shared_ptr<CachedFrames>& cache) { cache->join(); }
  // A new current cache, loaded to its end.
  static std::shared_ptr<CachedFrames> loadToTheEnd() {
    // Starting a load replaces the static instance, so the pointer is taken at once and keeps this
    // cache alive if another load follows.
    CachedFrames::loadEverything();
    auto cache = CachedFrames::cachedInstance;
    waitFor(cache);
    // These are EXPECT checks because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(cache->loaded.load());
    EXPECT_EQ(cache->numba.load(), 12);
    EXPECT_EQ(cache->progress.load(), 100);
    return cache;
  }
};

TEST_F(CachedFramesTest, LoadsAllTwelveSheetsAsPersistentGraphics) {
  SKIP_WITHOUT_GENERATED_TREE();
  auto cache = loadToTheEnd();
  EXPECT_EQ(cache->toBeLoaded().size(), 12u);
  for (const auto& sheet : CachedFrames::SHEETS) {
    auto graphic = cache->get(sheet.key);
    ASSERT_TRUE(graphic) << sheet.key;
    EXPECT_TRUE(graphic->persist);
    EXPECT_FALSE(graphic->destroyOnNoUse());
    // The graphic is keyed by its asset path, not by the short sheet key, which is what lets the
    // lookup by path further down find the same object.
    EXPECT_EQ(graphic->key, Paths::image(sheet.path, "mirelok"));
    // Decoded side by side, each is still exactly the picture of its file.
    auto file = kit::Assets::resolve(kit::Input::Picture, Paths::image(sheet.path, "mirelok"));
    ASSERT_TRUE(file);
    auto alone = kit::BitmapData::fromFile(file->string());
    ASSERT_TRUE(alone);
    EXPECT_EQ(graphic->bitmap()->width(), alone->width());
    EXPECT_TRUE(std::equal(alone->pixels(), alone->pixels() + size_t(alone->width()) * alone->height(),
                           graphic->bitmap()->pixels()))
        << sheet.key;
  }
  // A state switch's cache clearing keeps them all.
  pxe::PxG::bitmap->clearCache();
  for (const auto& sheet : CachedFrames::SHEETS)
    EXPECT_EQ(pxe::PxG::bitmap->get(Paths::image(sheet.path, "mirelok")), cache->get(sheet.key));
}

// The sheets finish in any order on several threads; what the screens read
// meanwhile only ever rises, and the count and the percentage end together.
TEST_F(CachedFramesTest, ProgressOnlyRisesWhileTheSheetsLoad) {
  SKIP_WITHOUT_GENERATED_TREE();
  CachedFrames::loadEverything();
  auto cache = CachedFrames::cachedInstance;
  double lastProgress = 0;
  int lastCount = 0;
  // The first function ends the wait and the second samples the counters meanwhile. Samples may
  // repeat a value, so the comparisons allow equality and fail only on a drop.
  const bool loaded = support::waitUntil(
      [&] { return cache->loaded.load(std::memory_order_acquire); },
      [&] {
        const int count = cache->numba.load(std::memory_order_acquire);
        const double progress = cache->progress.load(std::memory_order_acquire);
        EXPECT_GE(count, lastCount);
        EXPECT_GE(progress, lastProgress);
        lastCount = count;
        lastProgress = progress;
        std::this_thread::yield();
      },
      std::chrono::milliseconds(0));
  // A timeout must stop the test here, since joining a loader that never finishes would block.
  ASSERT_TRUE(loaded) << "the sheets never finished loading";
  waitFor(cache);
  EXPECT_EQ(cache->numba.load(), 12);
  EXPECT_EQ(cache->progress.load(), 100);
}

TEST_F(CachedFramesTest, ALaterCacheFindsTheSheetsWithoutDecodingThemAgain) {
  SKIP_WITHOUT_GENERATED_TREE();
  CachedFrames::loadEverything();
  auto first = CachedFrames::cachedInstance;
  // A second cache in the same frame: both loaders finish.
  CachedFrames::loadEverything();
  auto second = CachedFrames::cachedInstance;
  EXPECT_NE(first, second);
  waitFor(first);
  waitFor(second);
  EXPECT_TRUE(first->loaded.load());
  EXPECT_TRUE(second->loaded.load());
  // Compares pointers, not pixels: both caches must hand out the same graphic object for a key.
  for (const auto& sheet : CachedFrames::SHEETS) EXPECT_EQ(first->get(sheet.key), second->get(sheet.key));

  // A third, new cache counts its own way to the end (its loader may well
  // be done before anyone looks: every sheet is in the graphic cache) and
  // finds the very graphics of the first.
  CachedFrames::loadEverything();
  auto third = CachedFrames::cachedInstance;
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
  waitFor(third);
  EXPECT_TRUE(third->loaded.load());
  EXPECT_EQ(third->numba.load(), CachedFrames::SHEET_COUNT);
  for (const auto& sheet : CachedFrames::SHEETS) EXPECT_EQ(third->get(sheet.key), first->get(sheet.key));
}

TEST_F(CachedFramesTest, EachSheetIsCutOnce) {
  SKIP_WITHOUT_GENERATED_TREE();
  // Made directly rather than through loadEverything, so this cache holds only the one sheet
  // loaded next.
  auto cache = std::make_shared<CachedFrames>();
  cache->load("idle", "characters/Mirk/Idle");
  auto frames = cache->fromSparrow("idle", "characters/Mirk/Idle");
  ASSERT_TRUE(frames);
  EXPECT_GT(frames->numFrames(), 0);
  // The second call must return the very same frames object. A sheet this cache never loaded gives
  // null.
  EXPECT_EQ(cache->fromSparrow("idle", "characters/Mirk/Idle"), frames);
  EXPECT_FALSE(cache->fromSparrow("down", "characters/Mirk/Down"));
}

TEST_F(CachedFramesTest, RotatedUntrimmedFramesSwapTheirSourceSize) {
  useFixtureTree();
  if (!generatedTree()) GTEST_SKIP() << "the generated asset tree is not built";
  // Only the picture is real; the atlas text is written below, so the frame sizes are known. That
  // is why the generated tree is needed although the fixture tree is in use.
  copyFromTree("assets/mirelok/images/characters/Mirk/Idle.png");
  write("assets/mirelok/images/characters/Mirk/Idle.xml",
        R"(<TextureAtlas><SubTexture name="a0000" x="0" y="0" width="30" height="10" rotated="true"/>)"
        R"(<SubTexture name="b0000" x="0" y="10" width="30" height="10"/></TextureAtlas>)");
  auto cache = std::make_shared<CachedFrames>();
  cache->load("idle", "characters/Mirk/Idle");
  auto frames = cache->fromSparrow("idle", "characters/Mirk/Idle");
  ASSERT_TRUE(frames);
  auto rotated = frames->getByName("a0000");
  auto plain = frames->getByName("b0000");
  ASSERT_TRUE(rotated && plain);
  // The atlas says 30 by 10 for both frames. The rotated one reports a source size of 10 by 30 and
  // an angle of -90 degrees, while the plain one keeps its width of 30.
  EXPECT_EQ(rotated->sourceSize->x(), 10);
  EXPECT_EQ(rotated->sourceSize->y(), 30);
  EXPECT_EQ(rotated->angle, pxe::PxFrameAngle::ANGLE_NEG_90);
  EXPECT_EQ(plain->sourceSize->x(), 30);
  EXPECT_EQ(plain->angle, pxe::PxFrameAngle::ANGLE_0);
}

// The fixture tree has no sheets, yet the count must still reach 12 and the progress 100, or a
// screen waiting on them would never go on.
TEST_F(CachedFramesTest, MissingSheetsAreCountedSoThatLoadingEnds) {
  useFixtureTree();
  auto cache = loadToTheEnd();
  EXPECT_FALSE(cache->get("up"));
  EXPECT_FALSE(cache->fromSparrow("up", "characters/Mirk/Up"));
  int reports = 0;
  // Each matching line adds one, so the total of 12 means one report per missing sheet.
  for (const auto& line : slots.logged) reports += line.find("character sheet") != std::string::npos;
  EXPECT_EQ(reports, 12);
}

}  // namespace
}  // namespace game::test

/*
 * Checks the graphics cache: how keys are chosen, how pictures of different kinds become cached
 * records, when records are removed, and what happens when threads load at once. Records are
 * looked up by key, and a key made from a rectangle holds its size and colour, so equal rectangles
 * share one record. Removal depends on the record's use count and persist flag, except in a full
 * reset. A state switch clears the cache by the same rules, and the thread tests load pictures in
 * parallel and compare the records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "pxe/GameHarness.h"
#include "pxe/graphics/GraphicTestSupport.h"

namespace pxe::test {
namespace {

using BitmapFrontEndKeys = GraphicCacheTest;

// Caches a new 1 x 1 picture under the key. A key already in use gets the new record in place of
// the old one, which the removal tests rely on.
std::shared_ptr<PxGraphic> cachedUnder(const std::string& key) {
  return PxGraphic::createGraphic(std::make_shared<kit::BitmapData>(1, 1), key);
}

TEST_F(BitmapFrontEndKeys, UniqueKeyCounterIsSharedByEveryBase) {
  EXPECT_EQ(cache().getUniqueKey(), "pixels");
  cachedUnder("pixels");
  EXPECT_EQ(cache().getUniqueKey(), "pixels1");
  cachedUnder("pixels1");
  EXPECT_EQ(cache().getUniqueKey(), "pixels2");
  cachedUnder("text");
  // The counter stood at 2 after "pixels2", so the taken base "text" gets 3 even though "text1"
  // and "text2" are free.
  EXPECT_EQ(cache().getUniqueKey("text"), "text3");
  // Counting goes on from the last number used, whatever the base.
  EXPECT_EQ(cache().getUniqueKey(""), "pixels4");
  // A free base is returned as it is and leaves the counter alone.
  EXPECT_EQ(cache().getUniqueKey("free"), "free");
  EXPECT_EQ(cache().lastUniqueKeyIndex(), 4);
  // Suffixes never go back, not even after a reset.
  cache().reset();
  // The reset emptied the cache, so "text" has to be taken again; a free base would come back
  // without a suffix.
  cachedUnder("text");
  EXPECT_EQ(cache().getUniqueKey("text"), "text5");
}

TEST_F(BitmapFrontEndKeys, GenerateKeyPrefersTheUserKeyAndMakesItUniqueWhenAsked) {
  cachedUnder("taken");
  struct Case {
    std::string system, user;
    bool unique;
    std::string expected;
  };
  // Asking for uniqueness matters only when the key is taken: "free" stays as it is and "taken"
  // becomes "taken1". Without it a taken key is returned unchanged, and with neither key given a
  // unique one is made, here "pixels". Generating a key caches nothing, so the cases don't affect
  // each other's free keys.
  const Case cases[] = {
      {"sys", "user", false, "user"},  {"sys", "", false, "sys"},     {"", "", false, "pixels"},
      {"sys", "free", true, "free"},   {"sys", "taken", true, "taken1"}, {"taken", "", false, "taken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system + "/" + c.user);
    EXPECT_EQ(cache().generateKey(c.system, c.user, c.unique), c.expected);
  }
}

TEST_F(BitmapFrontEndKeys, FindKeyForBitmapLooksForThatVeryObject) {
  auto b = std::make_shared<kit::BitmapData>(2, 2);
  // Same size and content as `b` but another object, so it must not be found.
  auto same = std::make_shared<kit::BitmapData>(2, 2);
  PxGraphic::createGraphic(b, "held");
  EXPECT_EQ(cache().findKeyForBitmap(b), "held");
  EXPECT_EQ(cache().findKeyForBitmap(same), "");
  EXPECT_EQ(cache().findKeyForBitmap(nullptr), "");
}

TEST_F(BitmapFrontEndKeys, AddRoutesEachKindOfPictureToItsCreator) {
  writePng("images/a.png", 3, 3, 0xFF0000FF);
  auto fromId = cache().add("images/a.png");
  ASSERT_NE(fromId, nullptr);
  EXPECT_EQ(fromId->assetsKey, "images/a.png");
  // Passing a record, or the bitmap of a cached record, gives back that record rather than a
  // second one for the same pixels.
  EXPECT_EQ(cache().add(fromId), fromId);
  EXPECT_EQ(cache().add(fromId->bitmap()), fromId);
  auto cls = std::make_shared<PxBitmapClass>(PxBitmapClass{"a.Class", [] { return kit::BitmapData::fromFile(""); }});
  EXPECT_EQ(cache().add(cls), nullptr);  // a class that makes nothing
  EXPECT_EQ(cache().add(nullptr), nullptr);
  // Values that wrap an object or a string are unwrapped and take the same routes as the plain
  // arguments above.
  EXPECT_EQ(cache().add(kit::Value(std::static_pointer_cast<kit::Object>(fromId))), fromId);
  EXPECT_EQ(cache().add(kit::Value("images/a.png")), fromId);
  auto filled = cache().create(4, 4, 0xFF00FF00);
  // The key is width x height, then the colour read as a signed 32-bit number: 0xFF00FF00 is
  // 4278255360, less 4294967296 gives -16711936.
  EXPECT_EQ(filled->key, "4x4:-16711936");
}

// ---- removal --------------------------------------------------------------------

using BitmapFrontEndRemoval = GraphicCacheTest;

TEST_F(BitmapFrontEndRemoval, RemoveDropsTheEntryAndDestroys) {
  auto g = cachedUnder("a");
  cache().remove(g);
  EXPECT_FALSE(cache().checkCache("a"));
  EXPECT_TRUE(g->isDestroyed());
  // Null and an unknown key are accepted and do nothing, so callers need not check first.
  cache().remove(nullptr);
  cache().removeByKey("nothing");
  auto h = cachedUnder("b");
  cache().removeByKey("b");
  EXPECT_TRUE(h->isDestroyed());
  EXPECT_EQ(cache().size(), 0u);
}

// Removal has to compare the record and not just its key. Going by the key "k" alone would drop
// and destroy the successor, which other code may be using.
TEST_F(BitmapFrontEndRemoval, RemovingAReplacedRecordLeavesItsSuccessorCached) {
  auto old = cachedUnder("k");
  auto successor = cachedUnder("k");
  cache().remove(old);
  EXPECT_EQ(cache().get("k"), successor);
  EXPECT_FALSE(successor->isDestroyed());
}

TEST_F(BitmapFrontEndRemoval, DestroyedRecordLeftInTheCacheCountsAsAbsent) {
  auto g = PxGraphic::fromRectangle(2, 2, 0xFF000000);
  // Destroyed directly, without going through the cache. A lookup must then report nothing, and
  // asking for the same rectangle must build a new record instead of handing out disposed pixels.
  g->destroy();
  EXPECT_EQ(cache().get("2x2:-16777216"), nullptr);
  auto fresh = PxGraphic::fromRectangle(2, 2, 0xFF000000);
  EXPECT_NE(fresh, g);
  EXPECT_FALSE(fresh->bitmap()->isDisposed());
}

TEST_F(BitmapFrontEndRemoval, RemoveIfNoUseNeedsExactlyZeroButClearCacheTakesEverythingBelowOne) {
  struct Case {
    int32_t useCount;
    bool persist;
    bool destroyOnNoUse;
    bool goneAfterRemoveIfNoUse;
    bool goneAfterClearCache;
  };
  // destroyOnNoUse plays no part in either; it is only set on used records,
  // since setting it on an idle one removes that at once.
  const Case cases[] = {
      {0, false, false, true, true},  {-1, false, false, false, true}, {1, false, false, false, false},
      {0, true, false, false, false}, {2, false, true, false, false},
  };
  for (bool viaClear : {false, true}) {
    int i = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(i) + (viaClear ? " clearCache" : " removeIfNoUse"));
      auto g = cachedUnder("g" + std::to_string(i++));
      // Copied before the removal, so the lookup below does not depend on what a destroyed record
      // still holds.
      std::string key = g->key;
      // Off while counts are set up, so that storing them destroys nothing.
      g->set_destroyOnNoUse(false);
      g->set_useCount(c.useCount);
      g->persist = c.persist;
      g->set_destroyOnNoUse(c.destroyOnNoUse);
      if (viaClear)
        cache().clearCache();
      else
        cache().removeIfNoUse(g);
      bool gone = viaClear ? c.goneAfterClearCache : c.goneAfterRemoveIfNoUse;
      EXPECT_EQ(!cache().checkCache(key), gone);
      EXPECT_EQ(g->isDestroyed(), gone);
    }
    // Clears the records that survived the first pass, since the second pass uses the keys g0 to
    // g4 again and its clearCache looks at the whole cache.
    cache().reset();
  }
}

// Neither protection counts here: the record is persistent and has three uses, yet a reset
// destroys it and disposes its bitmap. Whoever still holds such a record is left with a dead one.
TEST_F(BitmapFrontEndRemoval, ResetDestroysPersistentRecordsToo) {
  auto g = cachedUnder("kept");
  g->persist = true;
  g->set_useCount(3);
  cache().reset();
  EXPECT_EQ(cache().size(), 0u);
  EXPECT_TRUE(g->isDestroyed());
  EXPECT_TRUE(g->bitmap()->isDisposed());
}

// ---- a state switch ---------------------------------------------------------------

TEST(BitmapFrontEndStateSwitch, KeepsPersistentAndUsedRecordsAndDropsTheRest) {
  GameHarness h([] { return std::make_shared<PxState>(); });
  h.frame(0);
  // The sizes differ on purpose: with equal size and colour the calls would return one shared
  // record and the flags below would mix.
  auto idle = PxGraphic::fromRectangle(1, 1, 0xFF000000);
  auto used = PxGraphic::fromRectangle(2, 2, 0xFF000000);
  auto persistent = PxGraphic::fromRectangle(3, 3, 0xFF000000);
  auto kept = PxGraphic::fromRectangle(4, 4, 0xFF000000);
  used->set_useCount(2);
  persistent->persist = true;
  kept->set_destroyOnNoUse(false);

  // The switch is carried out by the frame that follows, so the checks come after it.
  PxG::switchState(std::make_shared<PxState>());
  h.frame(10);

  EXPECT_TRUE(idle->isDestroyed());
  EXPECT_FALSE(PxG::bitmap->checkCache("1x1:-16777216"));
  EXPECT_EQ(PxG::bitmap->get("2x2:-16777216"), used);
  EXPECT_EQ(PxG::bitmap->get("3x3:-16777216"), persistent);
  // Kept from destruction on its last release only, not across the switch.
  EXPECT_TRUE(kept->isDestroyed());
}

// ---- threads ----------------------------------------------------------------------

using BitmapFrontEndThreads = GraphicCacheTest;

TEST_F(BitmapFrontEndThreads, LoadersRacingForOnePictureShareOneRecord) {
  writePng("images/sheet.png", 64, 64, 0xFF336699);
  constexpr int kThreads = 8;
  // Sized in advance so that each thread writes its own slot and the vector never grows while they
  // run. The slots are read after the joins.
  std::vector<std::shared_ptr<PxGraphic>> results(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&results, i] {
      results[i] = PxGraphic::fromAssetKey("images/sheet.png");
      results[i]->persist = true;
      results[i]->set_destroyOnNoUse(false);
    });
  // The frame loop keeps using the cache meanwhile.
  for (int i = 0; i < 200; ++i) {
    // Heights run from 1 to 7 and then repeat. The record is unused and removed at the end of the
    // turn, so the next request for that size builds it anew, and the cache keeps gaining and
    // losing entries while the loaders work.
    auto g = PxGraphic::fromRectangle(1, 1 + i % 7, 0xFF000000);
    cache().getUniqueKey("text");
    EXPECT_EQ(cache().findKeyForBitmap(g->bitmap()), g->key);
    cache().removeIfNoUse(g);
  }
  for (auto& t : threads) t.join();
  // However the threads interleave, they must end up with the same record, and it must be the one
  // in the cache.
  for (const auto& r : results) EXPECT_EQ(r, results[0]);
  EXPECT_EQ(cache().get("images/sheet.png"), results[0]);
  EXPECT_FALSE(results[0]->bitmap()->isDisposed());
}

// Several pictures decoded side by side give what one add after another
// would: each id its own picture (no mix-up between threads), a repeated id
// one record, a missing or empty id null, and every record cached under its
// id as add would find it.
TEST_F(BitmapFrontEndThreads, AddAllGivesWhatAddGivesForEachId) {
  const std::vector<std::pair<std::string, uint32_t>> pictures = {
      {"images/red.png", 0xFFFF0000}, {"images/green.png", 0xFF00FF00}, {"images/blue.png", 0x800000FF},
      {"images/grey.png", 0xFF808080}, {"images/white.png", 0xFFFFFFFF}, {"images/clear.png", 0x00000000}};
  // Every picture gets its own size as well as colour, from 40 x 30 for red to 45 x 25 for clear,
  // so a result in the wrong slot shows up in the checks.
  for (size_t i = 0; i < pictures.size(); ++i)
    writePng(pictures[i].first, 40 + int(i), 30 - int(i), pictures[i].second);
  // Cached ahead of the batch; it is number 3 in the list, where addAll must return this very
  // record.
  auto cachedBefore = cache().add("images/grey.png");
  ASSERT_NE(cachedBefore, nullptr);

  std::vector<std::string> ids;
  for (const auto& [id, colour] : pictures) ids.push_back(id);
  // The extra ids take places 6, 7 and 8: a repeat of the first picture, a file that does not
  // exist and an empty id. The last two give null in their own places, so results still line up
  // with ids.
  ids.push_back("images/red.png");
  ids.push_back("images/missing.png");
  ids.push_back("");
  const auto graphics = cache().addAll(ids);

  ASSERT_EQ(graphics.size(), ids.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    ASSERT_NE(graphics[i], nullptr);
    EXPECT_EQ(graphics[i]->assetsKey, ids[i]);
    EXPECT_EQ(graphics[i]->bitmap()->width(), 40 + int(i));
    EXPECT_EQ(graphics[i]->bitmap()->height(), 30 - int(i));
    // Position (5, 5) lies inside even the smallest picture. The half-transparent blue and the
    // fully clear one also check that alpha survives decoding.
    EXPECT_EQ(graphics[i]->bitmap()->getPixel32(5, 5), pictures[i].second);
    EXPECT_EQ(cache().add(ids[i]), graphics[i]);
  }
  EXPECT_EQ(graphics[3], cachedBefore) << "a cached picture is not decoded again";
  EXPECT_EQ(graphics[6], graphics[0]) << "a repeated id gives the same record";
  EXPECT_EQ(graphics[7], nullptr);
  EXPECT_EQ(graphics[8], nullptr);
}

}  // namespace
}  // namespace pxe::test

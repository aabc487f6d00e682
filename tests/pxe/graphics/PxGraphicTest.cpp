/*
 * Checks the record kept for a picture: how it is created and keyed, when losing its last use
 * destroys it, what destruction does to pixels and frame collections, and how pixels are made
 * again on a reload. A creator first looks for its key in the cache and returns the record found
 * there. Uses then rise and fall through set_useCount, and removal from the cache destroys the
 * record and disposes its bitmap once no other record shares it. Keys such as "pixels1" depend on
 * which records already exist, so the order of creation within a test matters.
 */
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "GraphicTestSupport.h"
#include "platform/gfx/Shader.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/graphics/frames/PxImageFrame.h"
#include "pxe/graphics/frames/PxTileFrames.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"

namespace pxe::test {
namespace {

using PxGraphicCreators = GraphicCacheTest;

TEST_F(PxGraphicCreators, RectangleIsCachedUnderSizeAndSignedColourAndUniqueTakesTheNextCounterValue) {
  auto a = PxGraphic::fromRectangle(10, 20, 0xFFFF0000);
  ASSERT_NE(a, nullptr);
  // The colour is written as a signed 32-bit number: 0xFFFF0000 is 4294901760 unsigned, and less
  // 4294967296 that is -65536.
  EXPECT_EQ(a->key, "10x20:-65536");
  EXPECT_EQ(PxGraphic::fromRectangle(10, 20, 0xFFFF0000), a);
  EXPECT_EQ(a->bitmap()->getPixel32(9, 19), 0xFFFF0000u);
  EXPECT_EQ(a->width, 10);
  EXPECT_EQ(a->height, 20);

  auto b = PxGraphic::fromRectangle(10, 20, 0xFFFF0000, true);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, a);
  EXPECT_NE(b->bitmap(), a->bitmap());
  // The counter value 1 is put straight after the base key with no separator, so "-65536" becomes
  // "-655361".
  EXPECT_EQ(b->key, "10x20:-655361");
  // Asking for a unique rectangle changes just the key. The flag stays false, unlike that of a
  // unique copy made by fromGraphic.
  EXPECT_FALSE(b->unique);
  EXPECT_EQ(PxGraphic::rectangleKey(1, 1, 0xFFFFFFFF), "1x1:-1");
}

TEST_F(PxGraphicCreators, AssetIsLoadedOnceAndRemembersWhereItCameFrom) {
  writePng("images/a.png", 4, 2, 0xFF00FF00);
  auto a = PxGraphic::fromAssetKey("images/a.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->key, "images/a.png");
  EXPECT_EQ(a->assetsKey, "images/a.png");
  EXPECT_EQ(a->width, 4);
  EXPECT_EQ(a->bitmap()->getPixel32(3, 1), 0xFF00FF00u);
  EXPECT_EQ(PxGraphic::fromAssetKey("images/a.png"), a);
  EXPECT_EQ(cache().get("images/a.png"), a);
}

TEST_F(PxGraphicCreators, MissingOrBrokenImageGivesNullOneLogLineAndNoCacheEntry) {
  writeFile("images/broken.png", "not a picture");
  struct Case {
    std::string id;
  };
  // The rows are a file that does not exist, one that is not an image, a path that climbs out of
  // the asset root, and an empty id. All four end the same way.
  for (const Case& c : {Case{"images/missing.png"}, Case{"images/broken.png"}, Case{"../outside.png"}, Case{""}}) {
    SCOPED_TRACE(c.id);
    size_t before = logCount();
    EXPECT_EQ(PxGraphic::fromAssetKey(c.id), nullptr);
    EXPECT_EQ(logCount(), before + 1);
  }
  EXPECT_EQ(cache().size(), 0u);
}

TEST_F(PxGraphicCreators, UnderLockHookSeesEveryRecordHandedOutWhileTheCacheIsLocked) {
  writePng("images/a.png", 2, 2, 0xFF0000FF);
  std::vector<std::pair<PxGraphic*, bool>> seen;  // record, whether another thread could lock the cache
  auto hook = [&](PxGraphic& g) {
    bool free = false;
    // The attempt to lock is made from another thread, because trying a mutex the calling thread
    // may already hold would not give a meaningful answer. Joining at once keeps the result ready
    // before it is stored.
    std::thread([&] {
      if (cache().mutex().try_lock()) {
        free = true;
        cache().mutex().unlock();
      }
    }).join();
    g.persist = true;
    seen.emplace_back(&g, free);
  };
  auto made = PxGraphic::fromAssetKey("images/a.png", false, {}, true, hook);
  auto found = PxGraphic::fromAssetKey("images/a.png", false, {}, true, hook);
  EXPECT_EQ(PxGraphic::fromAssetKey("images/missing.png", false, {}, true, hook), nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(found, made);
  EXPECT_TRUE(made->persist);
  // Two entries for three calls: the hook runs for a new record and for one found in the cache,
  // but not when loading fails. False in both means that the cache was locked while the hook ran.
  const std::vector<std::pair<PxGraphic*, bool>> expected{{made.get(), false}, {made.get(), false}};
  EXPECT_EQ(seen, expected);
}

TEST_F(PxGraphicCreators, KeyArgumentWinsOverTheSource) {
  writePng("images/a.png", 2, 2, 0xFF0000FF);
  writePng("images/b.png", 3, 3, 0xFF0000FF);
  auto a = PxGraphic::fromAssetKey("images/a.png", false, "shared");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->key, "shared");
  // The key is looked up before the source is considered, so the 3 x 3 picture is not used and the
  // record keeps the width 2 of the first.
  EXPECT_EQ(PxGraphic::fromAssetKey("images/b.png", false, "shared"), a);
  EXPECT_EQ(a->width, 2);
}

TEST_F(PxGraphicCreators, UncachedAssetLoadsEveryTimeAndStaysOutOfTheCache) {
  writePng("images/a.png", 2, 2, 0xFF0000FF);
  auto a = PxGraphic::fromAssetKey("images/a.png", false, {}, false);
  auto b = PxGraphic::fromAssetKey("images/a.png", false, {}, false);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a->bitmap(), b->bitmap());
  // Both keys stay empty outside the cache, so such a record does not know the asset it came from.
  EXPECT_TRUE(a->key.empty());
  EXPECT_TRUE(a->assetsKey.empty());
  EXPECT_EQ(cache().size(), 0u);
}

TEST_F(PxGraphicCreators, FromGraphicReturnsTheSourceOrAUniqueCopy) {
  writePng("images/a.png", 2, 2, 0xFF0000FF);
  auto g = PxGraphic::fromAssetKey("images/a.png");
  EXPECT_EQ(PxGraphic::fromGraphic(g), g);
  auto copy = PxGraphic::fromGraphic(g, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, g);
  EXPECT_NE(copy->bitmap(), g->bitmap());
  EXPECT_EQ(copy->bitmap()->getPixel32(1, 1), 0xFF0000FFu);
  EXPECT_TRUE(copy->unique);
  EXPECT_EQ(copy->assetsKey, "images/a.png");
  // The copy's key is the source's key with the counter value added, while assetsKey keeps the
  // plain id. The copy can be found by its own key.
  EXPECT_EQ(copy->key, "images/a.png1");
  EXPECT_EQ(cache().get("images/a.png1"), copy);
}

TEST_F(PxGraphicCreators, BitmapGetsPixelsKeyOrItsHoldersRecord) {
  auto b1 = std::make_shared<kit::BitmapData>(2, 2);
  auto b2 = std::make_shared<kit::BitmapData>(2, 2);
  auto g1 = PxGraphic::fromBitmapData(b1);
  auto g2 = PxGraphic::fromBitmapData(b2);
  EXPECT_EQ(g1->key, "pixels");
  EXPECT_EQ(g2->key, "pixels1");
  // Without a key the cache is searched for a record that already holds this bitmap, so no
  // "pixels2" is made.
  EXPECT_EQ(PxGraphic::fromBitmapData(b1), g1);

  // Set by hand to show that it is passed on: the second record over the same bitmap takes the
  // asset id from the record that already holds it.
  g1->assetsKey = "images/from-disk.png";
  auto second = PxGraphic::fromBitmapData(b1, false, "other");
  EXPECT_NE(second, g1);
  EXPECT_EQ(second->bitmap(), b1);
  EXPECT_EQ(second->key, "other");
  EXPECT_EQ(second->assetsKey, "images/from-disk.png");
}

TEST_F(PxGraphicCreators, BitmapClassMakesOneRecordPerClassName) {
  // Counts how often the class produces pixels: once for the two fromClass calls, and a second
  // time for the reload.
  int made = 0;
  auto cls = std::make_shared<PxBitmapClass>(PxBitmapClass{"pxe.images.Diamond", [&made] {
                                                             ++made;
                                                             return std::make_shared<kit::BitmapData>(8, 8);
                                                           }});
  auto g = PxGraphic::fromClass(cls);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->key, "pxe.images.Diamond");
  EXPECT_EQ(g->assetsClass, cls);
  EXPECT_EQ(PxGraphic::fromClass(cls), g);
  EXPECT_EQ(made, 1);
  // A reload makes the pixels again from the class.
  auto old = g->bitmap();
  g->onAssetsReload();
  EXPECT_EQ(made, 2);
  EXPECT_NE(g->bitmap(), old);
}

TEST_F(PxGraphicCreators, DefaultPersistIsTakenAtConstruction) {
  auto before = PxGraphic::fromRectangle(1, 1, 0xFF000000);
  PxGraphic::defaultPersist = true;
  auto after = PxGraphic::fromRectangle(2, 2, 0xFF000000);
  PxGraphic::defaultPersist = false;
  EXPECT_FALSE(before->persist);
  EXPECT_TRUE(after->persist);
}

// ---- use count and removal ------------------------------------------------

using PxGraphicUse = GraphicCacheTest;

TEST_F(PxGraphicUse, DroppingToNoUseDestroysOnlyUnprotectedRecords) {
  struct Case {
    bool persist;
    bool destroyOnNoUse;
    int32_t store;
    bool destroyed;
  };
  // Destruction needs three things together: persist off, destroyOnNoUse on, and a count of 0 or
  // less. The second row stores -1, so the test is not for exactly 0; each of the last three rows
  // breaks one condition.
  const Case cases[] = {
      {false, true, 0, true},  {false, true, -1, true},  {true, true, 0, false},
      {false, false, 0, false}, {false, true, 1, false},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i);
    // The height grows with each row, so each gets a key of its own and cannot pick up a record
    // left alive by an earlier row.
    auto g = PxGraphic::fromRectangle(1, 1 + i++, 0xFF000000);
    std::string key = g->key;
    g->persist = c.persist;
    // The count is raised before destroyOnNoUse is set, because switching that on for a record
    // with no uses would destroy it before the step under test.
    g->set_useCount(1);
    g->set_destroyOnNoUse(c.destroyOnNoUse);
    g->set_useCount(c.store);
    EXPECT_EQ(g->useCount(), c.store);
    EXPECT_EQ(g->isDestroyed(), c.destroyed);
    EXPECT_EQ(cache().get(key) == nullptr, c.destroyed);
  }
}

TEST_F(PxGraphicUse, TurningDestroyOnNoUseOnRemovesAnIdleCachedRecord) {
  auto g = PxGraphic::fromRectangle(1, 1, 0xFF000000);
  g->set_destroyOnNoUse(false);
  EXPECT_FALSE(g->isDestroyed());
  g->set_destroyOnNoUse(true);
  EXPECT_TRUE(g->isDestroyed());
  EXPECT_EQ(cache().size(), 0u);

  // With one use the same switch has no immediate effect; the record would go when that use is
  // released.
  auto used = PxGraphic::fromRectangle(2, 2, 0xFF000000);
  used->set_useCount(1);
  used->set_destroyOnNoUse(true);
  EXPECT_FALSE(used->isDestroyed());
}

TEST_F(PxGraphicUse, LastReleaseWhileOnlyTheCacheHoldsTheRecordIsSafe) {
  // The cache holds the only reference: the setter must outlive the removal.
  PxGraphic* raw = nullptr;
  {
    auto g = PxGraphic::fromRectangle(3, 3, 0xFF000000);
    g->set_useCount(1);
    raw = g.get();
  }
  // The raw pointer is not touched after this call, since the record may be gone by then; only the
  // cache is asked.
  raw->set_useCount(0);
  EXPECT_EQ(cache().size(), 0u);
}

TEST_F(PxGraphicUse, StoresByNameRunTheSetters) {
  auto g = PxGraphic::fromRectangle(1, 1, 0xFF000000);
  EXPECT_TRUE(g->setProperty("useCount", 2));
  EXPECT_EQ(g->getProperty("useCount").asInt(), 2);
  EXPECT_TRUE(g->setProperty("persist", true));
  EXPECT_TRUE(g->persist);
  // Persist has to be off again before the count drops, otherwise the record would survive the
  // next step.
  EXPECT_TRUE(g->setProperty("persist", false));
  EXPECT_TRUE(g->setProperty("useCount", 0));
  EXPECT_TRUE(g->isDestroyed());
  EXPECT_EQ(kit::ClassRegistry::find("pxe.graphics.PxGraphic"), &PxGraphic::staticClass());
}

// ---- destroy, shared pixels, collections ------------------------------------

using PxGraphicDestroy = GraphicCacheTest;

TEST_F(PxGraphicDestroy, DisposesPixelsKeepsSizeAndDestroysCollections) {
  auto g = PxGraphic::fromRectangle(64, 32, 0xFF000000);
  auto image = g->imageFrame();
  auto atlas = PxAtlasFrames::create(g);
  atlas->addAtlasFrame(PxRect::get(0, 0, 4, 4), PxPoint::get(4, 4), PxPoint::get(), std::string("a"));
  auto bitmap = g->bitmap();
  // Removing the record from the cache is what destroys it. The local pointers keep the objects
  // alive so that their emptied state can be looked at.
  PxG::bitmap->remove(g);
  EXPECT_TRUE(g->key.empty());
  EXPECT_EQ(g->bitmap(), bitmap);
  EXPECT_TRUE(bitmap->isDisposed());
  // Width and height are still those of the picture, so code that holds a destroyed record can
  // read its size.
  EXPECT_EQ(g->width, 64);
  EXPECT_EQ(g->height, 32);
  EXPECT_EQ(g->shader(), nullptr);
  // The casts bring both pointers to their common base so that they fit into one list.
  for (const auto& c : {std::static_pointer_cast<PxFramesCollection>(image),
                        std::static_pointer_cast<PxFramesCollection>(atlas)}) {
    EXPECT_TRUE(c->frames.empty());
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_FALSE(c->type.has_value());
  }
  g->destroy();  // twice is harmless
  EXPECT_TRUE(g->frameCollectionTypes.empty());
}

TEST_F(PxGraphicDestroy, RecordsSharingABitmapKeepItUntilTheLastIsDestroyed) {
  auto b = coordBitmap(4, 4);
  auto first = PxGraphic::fromBitmapData(b);
  // An explicit key makes a second cached record over the same bitmap; without one the first would
  // be returned. The third, left out of the cache, shares the bitmap as well.
  auto second = PxGraphic::fromBitmapData(b, false, "second");
  auto uncached = PxGraphic::fromBitmapData(b, false, {}, false);
  ASSERT_EQ(second->bitmap(), b);
  PxG::bitmap->remove(first);
  EXPECT_FALSE(b->isDisposed());
  EXPECT_EQ(second->bitmap()->getPixel32(3, 2), coordPixel(3, 2));
  uncached.reset();  // dropped without destroy: lets go, disposes nothing
  EXPECT_FALSE(b->isDisposed());
  // The uncached record is gone by now, so this one is the last holder and its removal disposes
  // the pixels.
  PxG::bitmap->remove(second);
  EXPECT_TRUE(b->isDisposed());
}

TEST_F(PxGraphicDestroy, UniqueRecordOwnsItsCopySoTheSourceSurvives) {
  auto g = PxGraphic::fromRectangle(2, 2, 0xFFFFFFFF);
  auto copy = PxGraphic::fromGraphic(g, true);
  PxG::bitmap->remove(copy);
  EXPECT_FALSE(g->bitmap()->isDisposed());
}

TEST_F(PxGraphicDestroy, CollectionWithoutTypeIsNotRegistered) {
  auto g = PxGraphic::fromRectangle(2, 2, 0xFFFFFFFF);
  auto loose = PxFramesCollection::create(nullptr, PxFrameCollectionType::ATLAS);
  // create gives the collection a type, so it has to be taken away again to reach the case of no
  // type.
  loose->type.reset();
  g->addFrameCollection(loose);
  EXPECT_TRUE(g->frameCollectionTypes.empty());
  g->addFrameCollection(PxFramesCollection::create(nullptr, PxFrameCollectionType::USER("a")));
  g->addFrameCollection(PxFramesCollection::create(nullptr, PxFrameCollectionType::USER("b")));
  g->addFrameCollection(PxFramesCollection::create(nullptr, PxFrameCollectionType::USER("a")));
  // Three collections but two types: a repeated type is listed once, at its first place, and both
  // of its collections are kept under it.
  ASSERT_EQ(g->frameCollectionTypes.size(), 2u);
  EXPECT_EQ(g->frameCollectionTypes[0], PxFrameCollectionType::USER("a"));
  EXPECT_EQ(g->getFrameCollections(PxFrameCollectionType::USER("a")).size(), 2u);
}

TEST_F(PxGraphicDestroy, ImageFrameIsMadeOnceOverTheWholeBitmap) {
  auto g = PxGraphic::fromRectangle(64, 32, 0xFFFFFFFF);
  auto image = g->imageFrame();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(g->imageFrame(), image);
  ASSERT_EQ(image->numFrames(), 1);
  auto r = image->frame()->frame();
  EXPECT_EQ((std::vector<double>{r->x, r->y, r->width, r->height}), (std::vector<double>{0, 0, 64, 32}));
  EXPECT_EQ(g->getFrameCollections(PxFrameCollectionType::IMAGE).size(), 1u);
}

// ---- reloading ----------------------------------------------------------------

using PxGraphicReload = GraphicCacheTest;

TEST_F(PxGraphicReload, OnlyRecordsFromAssetsReloadAndOnlyDumpedOnesRestoreOnContext) {
  writePng("images/a.png", 2, 2, 0xFF112233);
  auto asset = PxGraphic::fromAssetKey("images/a.png");
  auto filled = PxGraphic::fromRectangle(2, 2, 0xFF000000);
  EXPECT_EQ(filled->getBitmapFromSystem(), nullptr);

  auto assetPixels = asset->bitmap();
  auto filledPixels = filled->bitmap();
  cache().onContext();
  // Neither record is marked as dumped, so the first onContext leaves the pixels as they are.
  EXPECT_EQ(asset->bitmap(), assetPixels);

  asset->isDumped = true;
  filled->isDumped = true;
  cache().onContext();
  EXPECT_NE(asset->bitmap(), assetPixels);
  EXPECT_EQ(asset->bitmap()->getPixel32(0, 0), 0xFF112233u);
  EXPECT_FALSE(asset->isDumped);
  // A filled rectangle has no asset to load from, so it keeps its bitmap, but its dumped mark is
  // cleared like the other's.
  EXPECT_EQ(filled->bitmap(), filledPixels);
  EXPECT_FALSE(filled->isDumped);
  // The old pixels were let go, not disposed.
  EXPECT_FALSE(assetPixels->isDisposed());

  // The same id now holds a picture of another size and colour, which shows that a reload reads
  // the file again and also updates the record's width.
  writePng("images/a.png", 3, 1, 0xFF445566);
  cache().onAssetsReload();
  EXPECT_EQ(asset->width, 3);
  EXPECT_EQ(asset->bitmap()->getPixel32(2, 0), 0xFF445566u);
  EXPECT_EQ(filled->bitmap(), filledPixels);
}

TEST_F(PxGraphicReload, ShaderComesFromTheInstalledFactory) {
  auto g = PxGraphic::fromRectangle(1, 1, 0xFF000000);
  auto shader = g->shader();
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(g->shader(), shader);
  // A shader is made once per record and then kept; a second record gets a different one.
  EXPECT_NE(PxGraphic::fromRectangle(2, 1, 0xFF000000)->shader(), shader);

  auto saved = PxGraphic::shaderFactory();
  auto mine = std::make_shared<kit::GraphicsShader>();
  // The factory is shared by all records, and this one captures a local variable by reference. It
  // has to be replaced by the saved one before the test ends, or later records would call into a
  // variable that no longer exists.
  PxGraphic::shaderFactory() = [&] { return mine; };
  EXPECT_EQ(PxGraphic::fromRectangle(3, 1, 0xFF000000)->shader(), mine);
  PxGraphic::shaderFactory() = saved;
}

}  // namespace
}  // namespace pxe::test

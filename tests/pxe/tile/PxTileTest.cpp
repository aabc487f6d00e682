/*
 * Pins down tile blocks and the bare tilemap base, with the fixture's game harness set up before
 * each test body. Tile blocks are checked for owning their pixels and for letting go of their tile
 * sprite. The bare base throws from its tile queries, so those tests compare error messages, while
 * a small subclass supplies one tile to follow a point query from screen position to tile lookup.
 * Tilemaps and blocks are destroyed by hand at the end of each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "pxe/GameHarness.h"
#include "platform/gfx/BitmapData.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/group/PxGroup.h"
#include "pxe/group/PxTypedGroup.h"
#include "pxe/tile/PxBaseTilemap.h"
#include "pxe/tile/PxTileblock.h"

namespace pxe::test {
namespace {

struct PxTileTest : ::testing::Test {
  GameHarness h;
};

// Runs `fn` and returns the message of the logic_error it throws ("" when none).
template <class F>
std::string failure(F fn) {
  // Only logic_error is turned into a message. An exception of another type escapes to the test
  // framework and fails the test.
  try {
    fn();
  } catch (const std::logic_error& e) {
    return e.what();
  }
  return "";
}

TEST_F(PxTileTest, ATileblockIsATransparentImmovableBlockOfItsOwn) {
  auto a = std::make_shared<PxTileblock>(10, 20, 64, 32);
  auto b = std::make_shared<PxTileblock>(10, 20, 64, 32);
  EXPECT_EQ(a->x(), 10);
  EXPECT_EQ(a->y(), 20);
  EXPECT_EQ(a->width(), 64);
  EXPECT_EQ(a->height(), 32);
  EXPECT_EQ(a->frameWidth, 64);
  EXPECT_EQ(a->frameHeight, 32);
  EXPECT_FALSE(a->active());
  EXPECT_TRUE(a->immovable());
  EXPECT_FALSE(a->moves());
  ASSERT_TRUE(a->graphic());
  // (63, 31) is the last pixel of a 64 by 32 block, and 0 means fully transparent.
  EXPECT_EQ(a->graphic()->bitmap()->getPixel32(63, 31), 0u);
  // Both blocks were built from equal arguments, so this shows that graphics are not shared by
  // size. Drawing into one block must not change the other.
  EXPECT_NE(a->graphic(), b->graphic());
  EXPECT_NE(a->graphic()->bitmap(), b->graphic()->bitmap());

  a->tileSprite = std::make_shared<PxSprite>();
  // The extra pointer keeps the sprite reachable after destroy() empties the block's field, so its
  // own state can still be checked.
  auto tile = a->tileSprite;
  a->destroy();
  EXPECT_EQ(a->tileSprite, nullptr);
  EXPECT_FALSE(tile->exists());
  b->destroy();
}

TEST_F(PxTileTest, BothClassesCanBeMadeByName) {
  auto block = kit::ClassRegistry::create("pxe.tile.PxTileblock");
  // The cast yields null both for an unregistered name and for an object of another type, so the
  // assertion on map covers both.
  auto map = std::dynamic_pointer_cast<PxBaseTilemap>(kit::ClassRegistry::create("pxe.tile.PxBaseTilemap"));
  ASSERT_TRUE(block);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->pxeType, PXE_TILEMAP);
  EXPECT_TRUE(map->immovable());
  EXPECT_FALSE(map->moves());
  std::static_pointer_cast<PxTileblock>(block)->destroy();
  map->destroy();
}

TEST_F(PxTileTest, TileQueriesOfTheBareBaseFailWithTheirMessages) {
  auto map = std::make_shared<PxBaseTilemap>();
  auto object = std::make_shared<PxObject>(0, 0, 10, 10);
  const std::string noIndex = "getTileIndexByCoords must be implemented";
  const std::string noOverlap = "overlapsWithCallback must be implemented";

  // Either side may ask the question, and both end in the tilemap's overlapsWithCallback.
  EXPECT_EQ(failure([&] { object->overlaps(map.get()); }), noOverlap);
  EXPECT_EQ(failure([&] { map->overlaps(object.get()); }), noOverlap);
  EXPECT_EQ(failure([&] { map->overlaps(map.get()); }), noOverlap);
  EXPECT_EQ(failure([&] { map->overlapsPoint(PxPoint::weak(1, 1)); }), noIndex);
  EXPECT_EQ(failure([&] { map->overlapsPoint(PxPoint::weak(1, 1), true); }), noIndex);
  // The call by name must reach the same method as a direct C++ call.
  EXPECT_EQ(failure([&] { map->callMethod("getTileIndexByCoords", {kit::Value(PxPoint::get(0, 0))}); }), noIndex);

  // A group fails at its first positioned member.
  auto group = std::make_shared<PxTypedGroup<PxObject>>();
  group->add(object);
  EXPECT_EQ(failure([&] { map->overlaps(group.get()); }), noOverlap);
  map->destroy();
}

TEST_F(PxTileTest, APlainBasicObjectOverlapsNoTilemap) {
  auto map = std::make_shared<PxBaseTilemap>();
  auto basic = std::make_shared<PxBasic>();
  EXPECT_FALSE(map->overlaps(basic.get()));
  EXPECT_FALSE(map->tilemapOverlapsCallback(basic.get(), 0, 0, false, nullptr));
  // A group is judged by its members, and its one member has no position to test.
  auto group = std::make_shared<PxTypedGroup<PxBasic>>();
  group->add(basic);
  EXPECT_FALSE(map->overlaps(group.get()));
  EXPECT_FALSE(map->overlaps(nullptr));
  map->destroy();
}

TEST_F(PxTileTest, ScreenSpacePointsAreMovedByTheCameraScroll) {
  // A tilemap of one tile that answers with the point it was asked about.
  struct OneTileMap : PxBaseTilemap {
    double askedX = 0, askedY = 0;
    // Replaces the version that throws. The index is 0 for every point, so the answer depends on
    // _data and _tileObjects alone.
    int32_t getTileIndexByCoords(const std::shared_ptr<PxPoint>& p) override {
      askedX = p->x();
      askedY = p->y();
      return 0;
    }
  };
  auto map = std::make_shared<OneTileMap>();
  map->_data = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{0});
  map->_tileObjects.push_back(std::make_shared<PxObject>());
  // Scroll is subtracted from a screen point: 10 - 5 gives 5 and 10 - 7 gives 3.
  PxG::camera->scroll->set(5, 7);
  auto point = PxPoint::get(10, 10);
  EXPECT_TRUE(map->overlapsPoint(point, true));
  EXPECT_EQ(map->askedX, 5);
  EXPECT_EQ(map->askedY, 3);
  // The tile is still found, but a tile without collision sides does not count as a hit.
  map->_tileObjects[0]->allowCollisions = PX_NONE;
  EXPECT_FALSE(map->overlapsPoint(PxPoint::weak(1, 1)));
  map->_data->at(0) = 4;  // a tile kind the map does not have
  EXPECT_FALSE(map->overlapsPoint(PxPoint::weak(1, 1)));
  point->put();
  map->destroy();
  EXPECT_EQ(map->_data, nullptr);
}

}  // namespace
}  // namespace pxe::test

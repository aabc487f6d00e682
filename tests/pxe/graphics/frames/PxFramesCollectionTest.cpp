/*
 * Checks how collections cut frames from a graphic, keep them by name and index, and are found
 * again for the same request. Each test makes a plain grey graphic, as only rectangles, counts and
 * identity matter here. Atlas frames are added one by one, while image and tile collections cut
 * theirs on creation and reuse an earlier collection whose region, size, spacing and border match.
 * Regions are completed and clipped to the image on the way, so stored values can differ from
 * those asked for, which decides whether a later lookup succeeds.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "pxe/graphics/GraphicTestSupport.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/graphics/frames/PxImageFrame.h"
#include "pxe/graphics/frames/PxTileFrames.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"

namespace pxe::test {
namespace {

using R4 = std::array<double, 4>;
R4 r4(const std::shared_ptr<PxRect>& r) { return {r->x, r->y, r->width, r->height}; }

struct CollectionTest : GraphicCacheTest {
  std::shared_ptr<PxGraphic> graphicOf(int w, int h) { return PxGraphic::fromRectangle(w, h, 0xFF808080); }
};

// ---- the base collection ------------------------------------------------------

TEST_F(CollectionTest, CheckFrameClipsRectanglesToTheImage) {
  auto c = PxAtlasFrames::create(graphicOf(100, 100));
  struct Case {
    R4 in, out;
  };
  const Case cases[] = {
      {{-10, -10, 50, 50}, {0, 0, 40, 40}},
      {{90, 90, 50, 50}, {90, 90, 10, 10}},
      {{150, 0, 20, 20}, {100, 0, 0, 20}},
      {{0, 0, 100, 100}, {0, 0, 100, 100}},
  };
  for (const Case& k : cases) {
    auto r = PxRect::get(k.in[0], k.in[1], k.in[2], k.in[3]);
    EXPECT_EQ(c->checkFrame(r), r);
    EXPECT_EQ(r4(r), k.out);
  }
  // A NaN passes through unclipped. It is tested by isnan because NaN never equals itself, so
  // comparing arrays would fail.
  auto broken = c->checkFrame(PxRect::get(NAN, 0, 10, 10));
  EXPECT_TRUE(std::isnan(broken->x));
  EXPECT_EQ(broken->height, 10);
}

// A new frame takes over the size and offset points and returns them to the pool, so callers must
// not use them afterwards. For a repeated name the first frame is returned and the new arguments
// stay with the caller.
TEST_F(CollectionTest, NamesAreKeptOnceAndTheFirstFrameWins) {
  auto c = PxAtlasFrames::create(graphicOf(100, 100));
  auto size = PxPoint::get(10, 10), offset = PxPoint::get(1, 2);
  auto first = c->addAtlasFrame(PxRect::get(0, 0, 10, 10), size, offset, std::string("idle"));
  EXPECT_TRUE(size->inPool());
  EXPECT_TRUE(offset->inPool());
  EXPECT_EQ(first->offset->y(), 2);

  auto laterRect = PxRect::get(50, 50, 5, 5);
  auto laterSize = PxPoint::get(5, 5);
  EXPECT_EQ(c->addAtlasFrame(laterRect, laterSize, PxPoint::get(), std::string("idle")), first);
  EXPECT_EQ(c->numFrames(), 1);
  EXPECT_EQ(first->frame()->x, 0);
  EXPECT_FALSE(laterSize->inPool());  // left alone, not taken

  // Unnamed frames are all kept and never hashed; an empty name is a name.
  c->addAtlasFrame(PxRect::get(0, 0, 1, 1), PxPoint::get(1, 1), PxPoint::get());
  c->addAtlasFrame(PxRect::get(0, 0, 1, 1), PxPoint::get(1, 1), PxPoint::get());
  c->addSpriteSheetFrame(PxRect::get(0, 0, 2, 2));
  c->addAtlasFrame(PxRect::get(0, 0, 1, 1), PxPoint::get(1, 1), PxPoint::get(), std::string());
  c->addAtlasFrame(PxRect::get(0, 0, 1, 1), PxPoint::get(1, 1), PxPoint::get(), std::string());
  // Five remain: idle, two unnamed, the sheet frame and one with an empty name, whose repeat adds
  // nothing. Only idle and the empty name are in the hash.
  EXPECT_EQ(c->numFrames(), 5);
  EXPECT_EQ(c->framesHash.size(), 2u);
  EXPECT_EQ(c->getByName("idle"), first);
  EXPECT_EQ(c->getByName("missing"), nullptr);
  EXPECT_EQ(c->getByIndex(0), first);
  EXPECT_EQ(c->getByIndex(4), c->frames[4]);
  // An index outside the list, on either side, gives null instead of reading past the end.
  EXPECT_EQ(c->getByIndex(5), nullptr);
  EXPECT_EQ(c->getByIndex(-1), nullptr);
  EXPECT_EQ(c->getFrameIndex(c->frames[3]), 3);
}

// The rectangle 80 to 120 is cut at 100, leaving 20 columns. A sheet frame takes that as its
// source size, while an atlas frame keeps the given 130 by 210 because it describes an untrimmed
// picture.
TEST_F(CollectionTest, SpriteSheetFramesReportTheirClippedSizeAtlasFramesTheirGivenOne) {
  auto c = PxAtlasFrames::create(graphicOf(100, 100));
  auto cut = c->addSpriteSheetFrame(PxRect::get(80, 0, 40, 40));
  EXPECT_EQ(cut->sourceSize->x(), 20);
  EXPECT_EQ(r4(cut->frame()), (R4{80, 0, 20, 40}));
  auto trimmed = c->addAtlasFrame(PxRect::get(80, 0, 40, 40), PxPoint::get(130, 210), PxPoint::get(5, 3));
  EXPECT_EQ(trimmed->sourceSize->x(), 130);
  EXPECT_EQ(trimmed->frame()->width, 20);
}

// ---- image frames -----------------------------------------------------------------

TEST_F(CollectionTest, ImageFrameWithZeroSizedRegionReachesTheEdgeAndIsNeverReused) {
  auto g = graphicOf(100, 50);
  auto region = PxRect::get(10, 0, 0, 0);
  auto a = PxImageFrame::fromGraphic(g, region);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(r4(a->frame()->frame()), (R4{10, 0, 90, 50}));
  EXPECT_EQ(r4(region), (R4{10, 0, 90, 50}));
  auto b = PxImageFrame::fromGraphic(g, PxRect::get(10, 0, 0, 0));
  EXPECT_NE(b, a);
  // Asked with the filled-in size, the first is found.
  EXPECT_EQ(PxImageFrame::fromGraphic(g, PxRect::get(10, 0, 90, 50)), a);
  EXPECT_EQ(PxImageFrame::fromGraphic(nullptr), nullptr);
  EXPECT_EQ(PxImageFrame::fromRectangle("images/missing.png", nullptr), nullptr);
}

// No region and a region covering the full image count as the same request. A border is part of
// the lookup, so asking with (1, 1) finds nothing.
TEST_F(CollectionTest, WholeImageFrameIsSharedWithTheGraphicsOwn) {
  auto g = graphicOf(64, 32);
  auto whole = PxImageFrame::fromGraphic(g);
  EXPECT_EQ(g->imageFrame(), whole);
  EXPECT_EQ(PxImageFrame::fromRectangle(g, PxRect::get(0, 0, 64, 32)), whole);
  EXPECT_EQ(PxImageFrame::findFrame(g, PxRect(0, 0, 64, 32), PxPoint::get(1, 1)), nullptr);
}

// ---- tile frames ------------------------------------------------------------------

TEST_F(CollectionTest, TilesAreCutRowByRowWithSpacingAndRegions) {
  struct Case {
    const char* what;
    int imageW, imageH;
    double tileW, tileH;
    std::optional<R4> region;
    std::optional<std::array<double, 2>> spacing;
    int rows, cols;
    R4 lastFrame;
  };
  // Columns are (width + gap) / (tile + gap), rounded down: (100 + 5) / (30 + 5) = 3, the last
  // starting at 2 * 35 = 70. The region of 120 counts three tiles before clipping leaves the third
  // 20 wide. In the last case the width reaches the edge as 100 - 0.7 = 99.3, so only one 50-wide
  // tile fits.
  const Case cases[] = {
      {"strip", 600, 150, 150, 150, {}, {}, 1, 4, {450, 0, 150, 150}},
      {"grid with remainder", 100, 100, 30, 30, {}, {}, 3, 3, {60, 60, 30, 30}},
      {"spacing counts between tiles", 100, 40, 30, 40, R4{0, 0, 100, 40}, std::array<double, 2>{5, 0}, 1, 3,
       {70, 0, 30, 40}},
      {"region past the image is clipped", 100, 100, 40, 40, R4{0, 0, 120, 40}, {}, 1, 3, {80, 0, 20, 40}},
      {"zero tile width gives one column", 100, 100, 0, 50, {}, {}, 2, 1, {0, 50, 0, 50}},
      {"fractions are floored", 100, 100, 50.5, 50.9, R4{0.7, 0, 0, 0}, {}, 2, 1, {0, 50, 50, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto g = graphicOf(c.imageW, c.imageH);
    auto region = c.region ? PxRect::get((*c.region)[0], (*c.region)[1], (*c.region)[2], (*c.region)[3]) : nullptr;
    auto spacing = c.spacing ? PxPoint::get((*c.spacing)[0], (*c.spacing)[1]) : nullptr;
    auto tiles = PxTileFrames::fromGraphic(g, PxPoint::get(c.tileW, c.tileH), region, spacing);
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->numRows, c.rows);
    EXPECT_EQ(tiles->numCols, c.cols);
    // Must stop the test on a mismatch, because the next line reads the last element.
    ASSERT_EQ(tiles->numFrames(), c.rows * c.cols);
    EXPECT_EQ(r4(tiles->frames.back()->frame()), c.lastFrame);
  }
}

// The index is row * columns + column, so with three columns index 3 opens the second row. Tiles
// carry no name and can only be reached by index.
TEST_F(CollectionTest, TileOrderIsLeftToRightThenDown) {
  auto tiles = PxTileFrames::fromGraphic(graphicOf(90, 60), PxPoint::get(30, 30));
  ASSERT_EQ(tiles->numFrames(), 6);
  EXPECT_EQ(r4(tiles->frames[2]->frame()), (R4{60, 0, 30, 30}));
  EXPECT_EQ(r4(tiles->frames[3]->frame()), (R4{0, 30, 30, 30}));
  EXPECT_FALSE(tiles->frames[3]->name.has_value());
}

// Leaving the region out equals naming the whole image, but spacing must match exactly: the
// collection with gaps of 2 is not returned for a request without gaps.
TEST_F(CollectionTest, TileCollectionsAreFoundAgainOnlyForTheSameCut) {
  auto g = graphicOf(300, 300);
  auto a = PxTileFrames::fromGraphic(g, PxPoint::get(150, 150));
  EXPECT_EQ(PxTileFrames::fromGraphic(g, PxPoint::get(150, 150)), a);
  EXPECT_EQ(PxTileFrames::fromGraphic(g, PxPoint::get(150, 150), PxRect::get(0, 0, 300, 300)), a);

  auto spaced = PxTileFrames::fromGraphic(g, PxPoint::get(50, 50), nullptr, PxPoint::get(2, 2));
  EXPECT_EQ(PxTileFrames::findFrame(g, PxPoint::get(50, 50)), nullptr);
  EXPECT_EQ(PxTileFrames::findFrame(g, PxPoint::get(50, 50), nullptr, PxPoint::get(2, 2)), spaced);

  // The stored size is floored, so asking with the fraction again misses.
  auto fractional = PxTileFrames::fromGraphic(g, PxPoint::get(100.5, 100));
  EXPECT_EQ(fractional->tileSize->x(), 100);
  EXPECT_NE(PxTileFrames::fromGraphic(g, PxPoint::get(100.5, 100)), fractional);
  EXPECT_EQ(PxTileFrames::fromGraphic(nullptr, PxPoint::get(1, 1)), nullptr);
}

// ---- atlas collections -------------------------------------------------------------

TEST_F(CollectionTest, AtlasIsRegisteredAtOnceAndFoundByBorder) {
  auto g = graphicOf(64, 64);
  EXPECT_EQ(PxAtlasFrames::findFrame(g), nullptr);
  auto bordered = PxAtlasFrames::create(g, PxPoint::get(2, 2));
  auto plain = PxAtlasFrames::create(g);
  EXPECT_EQ(plain->numFrames(), 0);
  EXPECT_EQ(PxAtlasFrames::findFrame(g), plain);
  EXPECT_EQ(PxAtlasFrames::findFrame(g, PxPoint::get(2, 2.00000001)), bordered);
  EXPECT_EQ(PxAtlasFrames::findFrame(g, PxPoint::get(2, 2.001)), nullptr);
  EXPECT_EQ(g->frameCollectionTypes, (std::vector<PxFrameCollectionType>{PxFrameCollectionType::ATLAS}));
}

// Destroying a collection also destroys its frames, so a frame held elsewhere loses its parent.
// Region and border are saved first because the collection lets go of them.
TEST_F(CollectionTest, DestroyReleasesFramesAndPooledParts) {
  auto g = graphicOf(100, 100);
  auto tiles = PxTileFrames::fromGraphic(g, PxPoint::get(50, 50));
  auto frame = tiles->frames[0];
  auto region = tiles->region;
  auto border = tiles->border;
  tiles->destroy();
  EXPECT_TRUE(tiles->frames.empty());
  EXPECT_EQ(tiles->parent(), nullptr);
  EXPECT_EQ(tiles->region, nullptr);
  EXPECT_TRUE(region->inPool());
  EXPECT_TRUE(border->inPool());
  EXPECT_EQ(frame->parent(), nullptr);
}

}  // namespace
}  // namespace pxe::test

/*
 * Checks the checkerboard drawn by PxGridOverlay by sampling corner pixels of its cells. The
 * expected colour follows from the parity of column plus row, or of the column alone when
 * alternation is off. Create gives a new sprite, createGrid a bare bitmap, and overlay blends the
 * grid into a sprite that already has pixels. A game runs around each test, because the default
 * size comes from PxG.
 */
#include <gtest/gtest.h>

#include "platform/gfx/BitmapData.h"
#include "pxe/GameHarness.h"
#include "pxe/PxSprite.h"
#include "pxe/addons/display/PxGridOverlay.h"

namespace pxe::test {
namespace {

constexpr uint32_t A = PxGridOverlay::kColor1, B = PxGridOverlay::kColor2;

struct GridTest : ::testing::Test {
  std::unique_ptr<GameHarness> h;
  void SetUp() override {
    h = std::make_unique<GameHarness>([] { return std::make_shared<PxState>(); });
    h->frame(0);
  }
  void TearDown() override { h.reset(); }
  // The colour of each cell's top-left and bottom-right corner pixel.
  static void expectCell(const kit::BitmapData& grid, int x, int y, int cw, int ch, uint32_t color) {
    EXPECT_EQ(grid.getPixel32(x, y), color) << "cell at " << x << ", " << y;
    // Cells may hang over the edge, so the far corner is clipped first: x 90 with width 30 in a
    // 100 wide grid samples pixel 99, not 119.
    int right = std::min(x + cw, grid.width()) - 1, bottom = std::min(y + ch, grid.height()) - 1;
    EXPECT_EQ(grid.getPixel32(right, bottom), color) << "cell at " << x << ", " << y;
  }
};

TEST_F(GridTest, ACheckerboardWhateverTheNumberOfCellsInARow) {
  // 9 cells a row (the last wholly outside) and 8 cells a row.
  for (int width : {320, 280}) {
    SCOPED_TRACE(width);
    auto sprite = PxGridOverlay::create(40, 40, width, 640);
    ASSERT_TRUE(sprite);
    auto grid = sprite->pixels();
    ASSERT_EQ(grid->width(), width);
    ASSERT_EQ(grid->height(), 640);
    EXPECT_EQ(sprite->x(), 0);
    EXPECT_EQ(sprite->frameWidth, width);
    // (40, 0) gives 1 and so B, while (40, 40) gives 2 and so A. A colour that simply toggled from
    // cell to cell would go wrong at one of the two widths.
    for (int y = 0; y < 640; y += 40)
      for (int x = 0; x < width; x += 40) expectCell(*grid, x, y, 40, 40, ((x + y) / 40) % 2 ? B : A);
  }
}

TEST_F(GridTest, WithoutAlternationEveryRowStartsAlike) {
  auto grid = PxGridOverlay::createGrid(40, 40, 280, 80, false, A, B);
  for (int y : {0, 40})
    for (int x = 0; x < 280; x += 40) expectCell(*grid, x, y, 40, 40, (x / 40) % 2 ? B : A);
}

TEST_F(GridTest, PartialCellsAreClippedAndRectangularCellsWork) {
  // Columns start at 0, 30, 60 and 90, rows at 0, 20 and 40, so the last cell keeps only 10 x 10
  // pixels.
  auto grid = PxGridOverlay::createGrid(30, 20, 100, 50, true, 0xFF111111, 0xFF222222);
  expectCell(*grid, 90, 0, 30, 20, 0xFF222222);   // the fourth cell, cut at the edge
  expectCell(*grid, 90, 40, 30, 20, 0xFF222222);  // third row starts like the first
  expectCell(*grid, 0, 20, 30, 20, 0xFF222222);
}

TEST_F(GridTest, TooSmallAnAreaGivesNothing) {
  EXPECT_FALSE(PxGridOverlay::create(40, 20, 30, 100));
  EXPECT_FALSE(PxGridOverlay::create(40, 20, 100, 10));
  EXPECT_FALSE(PxGridOverlay::create(0, 20, 100, 100)) << "cells without area";
}

TEST_F(GridTest, MinusOneMeansTheGameArea) {
  auto sprite = PxGridOverlay::create(16, 16);
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->pixels()->width(), PxG::width);
  EXPECT_EQ(sprite->pixels()->height(), PxG::height);
  // The last pixel lies in column 79, row 44. Their sum 123 has the same parity as 80 + 45 = 125,
  // so B is expected.
  EXPECT_EQ(sprite->pixels()->getPixel32(PxG::width - 1, PxG::height - 1), (1280 / 16 + 720 / 16) % 2 ? B : A);
}

TEST_F(GridTest, AnOverlayLetsTheSpritesPixelsShowThrough) {
  auto sprite = std::make_shared<PxSprite>();
  sprite->makeGraphic(80, 40, 0xFF000000, true);
  auto before = sprite->pixels()->clone();
  // A cell wider than the 80 pixel area is refused, and the sprite must keep its pixels.
  EXPECT_FALSE(PxGridOverlay::overlay(sprite, 100, 10, 80, 40));
  EXPECT_EQ(sprite->pixels()->getPixel32(5, 5), before->getPixel32(5, 5));
  EXPECT_EQ(PxGridOverlay::overlay(sprite, 20, 20, 80, 40), sprite);
  uint32_t c = sprite->pixels()->getPixel32(5, 5);
  EXPECT_EQ(c >> 24, 0xFFu);
  // 0x88 of 0xE7 over black.
  EXPECT_NEAR(int((c >> 16) & 0xFF), 0xE7 * 0x88 / 255, 1);
  // x 25 lies in the second cell (20 to 39), hence the other colour's red.
  uint32_t d = sprite->pixels()->getPixel32(25, 5);
  EXPECT_NEAR(int((d >> 16) & 0xFF), 0xD9 * 0x88 / 255, 1);
}

}  // namespace
}  // namespace pxe::test

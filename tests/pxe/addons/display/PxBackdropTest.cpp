/*
 * Checks how a backdrop works out its repeat step, its number of copies and the place of the first
 * one, in a 64 x 48 game run once per render mode. Tile mode is read through the tile list and
 * blit mode through the picture painted ahead of time.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/BitmapData.h"
#include "pxe/GameHarness.h"
#include "pxe/PxCamera.h"
#include "pxe/addons/display/PxBackdrop.h"

namespace pxe::test {
namespace {

struct BackdropTest : ::testing::TestWithParam<std::string> {
  std::unique_ptr<GameHarness> h;
  void SetUp() override {
    h = std::make_unique<GameHarness>([] { return std::make_shared<PxState>(); }, 120, 120, GetParam(), 64, 48);
    h->frame(0);
  }
  void TearDown() override { h.reset(); }
  static std::shared_ptr<kit::BitmapData> picture() { return std::make_shared<kit::BitmapData>(10, 8, true, 0xFFFF8000); }
};

TEST_P(BackdropTest, AnyScrollStillStartsTheFirstCopyOffTheTopLeft) {
  auto b = std::make_shared<PxBackdrop>(picture(), 0.5, 1);
  for (double scroll : {0.0, 3.0, 17.5, -23.0, 1000.25}) {
    PxG::camera->scroll->set(scroll, scroll);
    b->draw();
    // The start is wrapped into one step left of the edge, so no strip stays bare. At scroll -23
    // half the scroll would put it at 11.5, which wraps to -8.5.
    EXPECT_GT(b->_ppoint.x, -10) << scroll;
    EXPECT_LE(b->_ppoint.x, 0) << scroll;
    EXPECT_GT(b->_ppoint.y, -8) << scroll;
    EXPECT_LE(b->_ppoint.y, 0) << scroll;
    EXPECT_NEAR(std::fmod(b->_ppoint.x + scroll * 0.5, 10), 0, 1e-9) << "moves at half the scroll";
  }
}

TEST_P(BackdropTest, TheCopiesCoverOneStepMoreThanTheGame) {
  auto b = std::make_shared<PxBackdrop>(picture(), 1, 1, true, true, 2, 0);
  // A step is the picture plus its gap: 10 + 2 across and 8 + 0 down.
  EXPECT_EQ(b->_scrollW, 12);
  EXPECT_EQ(b->_scrollH, 8);
  if (PxG::renderTile) {
    // 76 x 56 in steps of 12 x 8: 7 columns, 7 rows.
    EXPECT_EQ(b->_numTiles, 49);
    EXPECT_EQ(b->_tileInfo[2], 12);
    EXPECT_EQ(b->frameWidth, 76);
  } else {
    auto px = b->pixels();
    ASSERT_EQ(px->width(), 76);
    ASSERT_EQ(px->height(), 56);
    EXPECT_EQ(px->getPixel32(9, 0), 0xFFFF8000u);
    EXPECT_EQ(px->getPixel32(10, 0), 0u) << "the gap stays transparent";
    EXPECT_EQ(px->getPixel32(12, 7), 0xFFFF8000u);
  }
}

TEST_P(BackdropTest, ANewScaleRebuildsWithTheNewStep) {
  auto b = std::make_shared<PxBackdrop>(picture());
  // Changing the scale point is enough to trigger the rebuild. The step becomes 20 and the covered
  // width 64 + 20 = 84.
  b->scale->set_x(2);
  if (PxG::renderTile) {
    EXPECT_EQ(b->_tileInfo[2], 20);
    EXPECT_EQ(b->frameWidth, 84);
  } else {
    EXPECT_EQ(b->pixels()->width(), 84);
    EXPECT_EQ(b->pixels()->getPixel32(19, 0), 0xFFFF8000u);
  }
  // A step shrunk to nothing leaves no copies instead of looping for ever.
  b->scale->set(0, 0);
  if (PxG::renderTile) { EXPECT_EQ(b->_numTiles, 0); }
  b->draw();
}

TEST_P(BackdropTest, WithoutHorizontalRepeatThereIsOneColumnAtTheObjectsPlace) {
  auto b = std::make_shared<PxBackdrop>(picture(), 1, 1, false, true);
  b->set_x(30);
  PxG::camera->scroll->set(5, 0);
  b->draw();
  // Without repeat the position is not wrapped: 30 minus a scroll of 5.
  EXPECT_EQ(b->_ppoint.x, 25);
  if (PxG::renderTile) {
    EXPECT_EQ(b->frameWidth, 10);
    // The rows still repeat: 48 + 8 = 56 pixels in steps of 8 make 7.
    EXPECT_EQ(b->_numTiles, 7);
  }
  b->destroy();
}

INSTANTIATE_TEST_SUITE_P(Modes, BackdropTest, ::testing::Values("opengl", "software"),
                         [](const auto& info) { return info.param == "opengl" ? "Tile" : "Blit"; });

}  // namespace
}  // namespace pxe::test

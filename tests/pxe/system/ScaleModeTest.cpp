/*
 * Measures windows of many sizes and checks the game size, scale and offset that each scale mode
 * works out. A shared helper feeds a window size to a mode and compares all its results, so most
 * tests are tables of cases. The modes read the logical size and zoom from globals, which the
 * fixture sets before and clears after each test. The last test goes through a whole game instead.
 */
#include <gtest/gtest.h>

#include "pxe/GameHarness.h"
#include "pxe/system/scaleModes/RatioScaleMode.h"

namespace pxe::test {
namespace {

// The logical screen of this game: 1280 x 720 at zoom 1.
class ScaleModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PxG::initialWidth = 1280;
    PxG::initialHeight = 720;
    PxG::width = 1280;
    PxG::height = 720;
    PxG::initialZoom = 1;
  }
  void TearDown() override {
    PxG::initialWidth = PxG::initialHeight = PxG::width = PxG::height = 0;
    PxG::initialZoom = 0;
  }
};

// The cases fill this by position, so the order of the fields matters: window, game, scale,
// offset.
struct Expect {
  int windowW, windowH;
  double gameW, gameH, scaleX, scaleY, offsetX, offsetY;
};

void check(BaseScaleMode& mode, const Expect& e) {
  SCOPED_TRACE(std::to_string(e.windowW) + " x " + std::to_string(e.windowH));
  mode.onMeasure(e.windowW, e.windowH);
  EXPECT_DOUBLE_EQ(mode.deviceSize->x(), e.windowW);
  EXPECT_DOUBLE_EQ(mode.deviceSize->y(), e.windowH);
  EXPECT_DOUBLE_EQ(mode.gameSize->x(), e.gameW);
  EXPECT_DOUBLE_EQ(mode.gameSize->y(), e.gameH);
  EXPECT_DOUBLE_EQ(mode.scale->x(), e.scaleX);
  EXPECT_DOUBLE_EQ(mode.scale->y(), e.scaleY);
  EXPECT_DOUBLE_EQ(mode.offset->x(), e.offsetX);
  EXPECT_DOUBLE_EQ(mode.offset->y(), e.offsetY);
}

TEST_F(ScaleModeTest, RatioFitsTheWholeGameInTheWindow) {
  // Game sizes are cut to whole pixels before the scale is taken. A 1000 wide window allows 562.5
  // of height, which becomes 562; the scale is then 562 / 720, and the 158 left over give an
  // offset of 79.
  RatioScaleMode mode;
  const Expect cases[] = {
      {1280, 720, 1280, 720, 1, 1, 0, 0},
      {1920, 1080, 1920, 1080, 1.5, 1.5, 0, 0},
      {1280, 1024, 1280, 720, 1, 1, 0, 152},
      {1000, 720, 1000, 562, 0.78125, 562.0 / 720, 0, 79},
      {1366, 768, 1365, 768, 1365.0 / 1280, 768.0 / 720, 1, 0},
      // Odd leftovers put the extra pixel first: 5 -> 3, 1 -> 1.
      {1285, 720, 1280, 720, 1, 1, 3, 0},
      {1281, 720, 1280, 720, 1, 1, 1, 0},
      // No height: the game shrinks to nothing, and nothing fails.
      {800, 0, 0, 0, 0, 0, 400, 0},
  };
  for (const Expect& e : cases) check(mode, e);
}

TEST_F(ScaleModeTest, FillScreenCoversTheWindow) {
  // Filling takes the larger scale. For 1280 x 1024 the width becomes 1820, and (1280 - 1820) / 2
  // = -270 centres it.
  RatioScaleMode mode(true);
  const Expect cases[] = {
      {1920, 1080, 1920, 1080, 1.5, 1.5, 0, 0},
      // Narrower than the game: the sides fall outside, centred.
      {1000, 720, 1280, 720, 1, 1, -140, 0},
      {1280, 1024, 1820, 1024, 1820.0 / 1280, 1024.0 / 720, -270, 0},
  };
  for (const Expect& e : cases) check(mode, e);
}

TEST_F(ScaleModeTest, BaseStretchesAndAlignmentsPlaceTheGame) {
  BaseScaleMode stretch;
  check(stretch, {1000, 500, 1000, 500, 1000.0 / 1280, 500.0 / 720, 0, 0});

  RatioScaleMode mode;
  mode.horizontalAlign = PxHorizontalAlign::LEFT;
  mode.verticalAlign = PxVerticalAlign::TOP;
  check(mode, {1280, 1024, 1280, 720, 1, 1, 0, 0});
  mode.verticalAlign = PxVerticalAlign::BOTTOM;
  // The whole remainder goes to one side: 1025 - 720 = 305 here, and 1367 - 1365 = 2 for the right
  // edge below.
  check(mode, {1280, 1025, 1280, 720, 1, 1, 0, 305});
  mode.horizontalAlign = PxHorizontalAlign::RIGHT;
  check(mode, {1367, 768, 1365, 768, 1365.0 / 1280, 768.0 / 720, 2, 0});
}

TEST_F(ScaleModeTest, MeasuringRestoresTheLogicalSizeAndUsesTheZoom) {
  // Sizes that differ from the initial ones, to show that measuring puts those back before it
  // scales.
  PxG::width = 640;
  PxG::height = 100;
  PxG::initialZoom = 2;
  RatioScaleMode mode;
  mode.onMeasure(1920, 1080);
  EXPECT_EQ(PxG::width, 1280);
  EXPECT_EQ(PxG::height, 720);
  // Zoom 2 doubles the size to be fitted: 1920 / (1280 x 2) = 0.75.
  EXPECT_DOUBLE_EQ(mode.scale->x(), 0.75);
  EXPECT_DOUBLE_EQ(mode.scale->y(), 0.75);
}

TEST(ScaleModeGame, ResizingMovesTheGameToTheOffset) {
  GameHarness h;
  h.stage->resize(1280, 1024);
  EXPECT_DOUBLE_EQ(h.game->x, 0);
  // Half of the 1024 - 720 left over, now applied to the game's own position and not just stored
  // in the mode.
  EXPECT_DOUBLE_EQ(h.game->y, 152);
  EXPECT_DOUBLE_EQ(PxG::scaleMode->scale->x(), 1);
  h.stage->resize(1366, 768);
  EXPECT_DOUBLE_EQ(h.game->x, 1);
  EXPECT_DOUBLE_EQ(h.game->y, 0);
}

}  // namespace
}  // namespace pxe::test

/*
 * Draws one repeating backdrop in tile and in blit mode and reads back screen pixels, so both ways
 * of drawing have to put copies and gaps in the same places.
 */
#include <gtest/gtest.h>

#include "platform/gfx/BitmapData.h"
#include "pxe/DrawHarness.h"
#include "pxe/PxCamera.h"
#include "pxe/addons/display/PxBackdrop.h"

namespace pxe::test {
namespace {

using BackdropDraw = DrawTest;

// Red 8 x 8 copies with 2-pixel gaps, scrolled by 3: copies start at -3, 7, 17 ...
TEST_P(BackdropDraw, CopiesRepeatAcrossTheViewWithTheirGaps) {
  std::shared_ptr<PxBackdrop> b;
  start([&](SceneState& s) {
    b = std::make_shared<PxBackdrop>(std::make_shared<kit::BitmapData>(8, 8, true, 0xFFFF0000), 1, 1, true, true, 2,
                                     2);
    b->useScaleHack = false;
    s.add(b);
  });
  PxG::camera->scroll->set(3, 3);
  frame();
  // Each step is 8 + 2 = 10 pixels. The copy at -3 ends at 4, the next covers 7 to 14 and the last
  // visible one starts at 57, leaving gaps such as 5 to 6 and 55 to 56.
  for (int x : {0, 4, 7, 14, 17, 57, 63}) EXPECT_TRUE(near(pixel(x, 0), 0xFFFF0000)) << x;
  for (int x : {5, 6, 15, 16, 55, 56}) EXPECT_TRUE(near(pixel(x, 0), 0xFF000000)) << x;
  for (int y : {5, 6, 15, 16}) EXPECT_TRUE(near(pixel(0, y), 0xFF000000)) << y;
  EXPECT_TRUE(near(pixel(63, 63), 0xFFFF0000));
}

INSTANTIATE_TEST_SUITE_P(Modes, BackdropDraw, ::testing::Values(DrawMode::Tile, DrawMode::Blit), drawModeName);

}  // namespace
}  // namespace pxe::test

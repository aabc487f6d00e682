#include <gtest/gtest.h>

#include "pxe/DrawHarness.h"
#include "pxe/ui/PxBar.h"

namespace pxe::test {
namespace {

using BarDraw = DrawTest;

// The health bar (585 pixels, 0..2, right to left) at 1, placed so that the
// edge of its filled part, 292 pixels in, falls in the middle of the view.
TEST_P(BarDraw, TheHealthBarShowsItsFilledHalfOverTheEmptyOne) {
  std::shared_ptr<PxBar> bar;
  start([&](SceneState& s) {
    bar = std::make_shared<PxBar>(32 - 292, 20, PxBarFillDirection::RIGHT_TO_LEFT, 585, 19, nullptr, "", 0, 2);
    bar->createFilledBar(0xFFFF0000, 0xFF66FF33);
    bar->set_value(1);
    s.add(bar);
  });
  frame();
  EXPECT_TRUE(near(pixel(31, 30), 0xFFFF0000));
  EXPECT_TRUE(near(pixel(32, 30), 0xFF66FF33));
  EXPECT_TRUE(near(pixel(63, 20), 0xFF66FF33));
  EXPECT_TRUE(near(pixel(40, 38), 0xFF66FF33));
  EXPECT_TRUE(near(pixel(40, 39), 0xFF000000)) << "below the bar";
  bar->set_value(2);
  frame();
  EXPECT_TRUE(near(pixel(0, 30), 0xFF66FF33));
  bar->set_value(0);
  frame();
  EXPECT_TRUE(near(pixel(63, 30), 0xFFFF0000));
  bar->set_value(1.5);
  bar->set_alpha(0);
  frame();
  EXPECT_TRUE(near(pixel(63, 30), 0xFF000000)) << "a transparent bar draws nothing";
}

INSTANTIATE_TEST_SUITE_P(Modes, BarDraw, ::testing::Values(DrawMode::Tile, DrawMode::Blit), drawModeName);

}  // namespace
}  // namespace pxe::test

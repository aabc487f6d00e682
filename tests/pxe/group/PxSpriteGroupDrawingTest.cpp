/*
 * Draws a group of two white squares in each draw mode and reads pixels back after a frame, so
 * that a change made to the group counts only once it shows on its members.
 */
#include <gtest/gtest.h>

#include <memory>

#include "pxe/DrawHarness.h"
#include "pxe/PxSprite.h"
#include "pxe/group/PxSpriteGroup.h"

namespace pxe::test {
namespace {

using SpriteGroupDrawing = DrawTest;

TEST_P(SpriteGroupDrawing, TheGroupMovesFadesAndTintsItsMembersAsOne) {
  std::shared_ptr<PxSpriteGroup> group;
  start([&](SceneState& s) {
    group = std::make_shared<PxSpriteGroup>(10, 10);
    for (double x : {0.0, 16.0}) {
      auto member = std::make_shared<PxSprite>(x, 0);
      member->makeGraphic(8, 8, 0xFFFFFFFF);
      group->add(member);
    }
    s.add(group);
  });
  frame();
  EXPECT_TRUE(near(pixel(12, 12), 0xFFFFFFFF));
  EXPECT_TRUE(near(pixel(28, 12), 0xFFFFFFFF));
  EXPECT_TRUE(near(pixel(20, 12), 0xFF000000));

  group->set_x(30);
  group->set_alpha(0.5);
  group->set_color(0xFF0000FF);
  frame();
  EXPECT_TRUE(near(pixel(12, 12), 0xFF000000));
  // Blue at alpha 0.5 over black gives about 255 * 0.5 = 128, or 0x80. The first member, at 0 in
  // the group, now covers x 30 to 37.
  EXPECT_TRUE(near(pixel(32, 12), 0xFF000080));
  EXPECT_TRUE(near(pixel(48, 17), 0xFF000080));
  EXPECT_TRUE(near(pixel(40, 12), 0xFF000000));

  group->set_visible(false);
  frame();
  EXPECT_TRUE(near(pixel(32, 12), 0xFF000000));
}

INSTANTIATE_TEST_SUITE_P(Modes, SpriteGroupDrawing, ::testing::Values(DrawMode::Tile, DrawMode::Blit),
                         drawModeName);

}  // namespace
}  // namespace pxe::test

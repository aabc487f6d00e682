/*
 * Checks where buttons put their captions or sprites, how label alpha follows the button, and a
 * whole click. Pointer moves and presses are picked up by the next update(), so the tests call it
 * after setting them; a release also reaches the button at once.
 */
#include <gtest/gtest.h>

#include "ButtonTestSupport.h"
#include "pxe/ui/PxButton.h"
#include "pxe/ui/PxSpriteButton.h"

namespace pxe::test {
namespace {

using PxButtonTest = ButtonTest;

TEST_F(PxButtonTest, ACaptionedButton) {
  int clicks = 0;
  auto button = std::make_shared<PxButton>(10, 20, "Save", [&] { ++clicks; });
  PxG::state()->add(button);
  auto caption = button->label();
  ASSERT_TRUE(caption);
  // The normal offset is (-1, 3), added to the button's (10, 20).
  EXPECT_EQ(caption->x(), 9);
  EXPECT_EQ(caption->y(), 23);
  EXPECT_EQ(caption->fieldWidth(), 80);
  EXPECT_EQ(caption->size(), 8);
  EXPECT_EQ(caption->text(), "Save");
  EXPECT_EQ(caption->alignment(), "center");
  EXPECT_EQ(caption->alpha(), 0.8);
  EXPECT_EQ(button->labelOffsets[2]->y(), 4);
  moveTo(50, 30);
  update();
  mouse(kit::MouseEvent::MOUSE_DOWN);
  update();
  mouse(kit::MouseEvent::MOUSE_UP);
  update();
  EXPECT_EQ(clicks, 1);
  // Moving takes the caption along with the offset of the moment.
  button->set_x(30);
  EXPECT_EQ(caption->x(), 29);
}

TEST_F(PxButtonTest, WithoutTextOrCallbackItStillWorks) {
  auto button = std::make_shared<PxButton>();
  PxG::state()->add(button);
  EXPECT_FALSE(button->label());
  moveTo(5, 5);
  update();
  mouse(kit::MouseEvent::MOUSE_DOWN);
  update();
  EXPECT_EQ(button->status(), PxButtonStatus::PRESSED);
  // No update is needed: the status changes during the dispatch, and with no callback set nothing
  // is called.
  mouse(kit::MouseEvent::MOUSE_UP);
  EXPECT_EQ(button->status(), PxButtonStatus::NORMAL);
  button->draw();
}

TEST_F(PxButtonTest, TheCaptionFollowsANewGraphicsWidth) {
  auto button = std::make_shared<PxButton>(0, 0, "Apply Data");
  // The new width of 120 replaces the caption's 80.
  button->makeGraphic(120, 20);
  EXPECT_EQ(button->label()->fieldWidth(), 120);
  EXPECT_EQ(button->label()->frameWidth, 120);
}

TEST_F(PxButtonTest, ASpriteButtonPlacesItsSpriteAndLeavesItsAlpha) {
  auto sprite = std::make_shared<PxSprite>();
  sprite->makeGraphic(10, 10);
  sprite->set_alpha(0.3);
  auto button = std::make_shared<PxSpriteButton>(0, 0, sprite);
  EXPECT_EQ(sprite->x(), -1);
  EXPECT_EQ(sprite->y(), 4);
  EXPECT_EQ(sprite->alpha(), 0.3);
  // The sprite's own 0.3 is overwritten, not multiplied: 0.5 times the normal factor 0.8 gives
  // 0.4.
  button->set_alpha(0.5);
  EXPECT_DOUBLE_EQ(sprite->alpha(), 0.4);
  EXPECT_EQ(button->labelOffsets[2]->y(), 5);
}

}  // namespace
}  // namespace pxe::test

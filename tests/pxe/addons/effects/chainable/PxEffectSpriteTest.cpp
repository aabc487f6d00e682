/*
 * Checks PxEffectSprite, which draws a target's current frame after passing it through a chain of
 * effects. Each draw copies the frame into the sprite's own bitmap, hands that to the active
 * effects in order and sums their offsets into _effectOffset. Update advances the effects and,
 * unless switched off, the target's animation. MarkEffect counts the calls it gets and leaves a
 * visible mark, so both order and omission can be read off.
 */
#include <gtest/gtest.h>

#include "../EffectsTestSupport.h"
#include "pxe/addons/effects/chainable/PxEffectSprite.h"
#include "pxe/animation/PxAnimationController.h"

namespace pxe::test {
namespace {

// Marks the picture's top-left pixel and moves it by a fixed offset.
struct MarkEffect : IPxEffect {
  int updates = 0, applies = 0, destroys = 0;
  uint32_t mark;
  explicit MarkEffect(uint32_t m, double dx = 0, double dy = 0) : mark(m) { offset = PxPoint::get(dx, dy); }
  void update(double) override { ++updates; }
  std::shared_ptr<kit::BitmapData> apply(std::shared_ptr<kit::BitmapData> bitmap) override {
    ++applies;
    // Writes into the bitmap it was given and returns the same one, so the next effect in the
    // chain sees and may overwrite the mark.
    bitmap->setPixel32(0, 0, mark);
    return bitmap;
  }
  void destroy() override { ++destroys; }
};

using EffectSpriteTest = EffectsTest;

TEST_F(EffectSpriteTest, WithoutEffectsItShowsACopyOfTheTargetsFrame) {
  auto target = stripSprite(2, 40, 40);
  target->animation->set_frameIndex(1);
  auto sprite = std::make_shared<PxEffectSprite>(target);
  sprite->set_x(5);
  sprite->draw();
  ASSERT_TRUE(sprite->pixels());
  // It must be a separate bitmap, or effects would paint over the target's own frame.
  EXPECT_NE(sprite->pixels(), target->framePixels);
  // stripSprite fills frame i with i + 1, so frame 1 shows 2.
  EXPECT_EQ(sprite->pixels()->getPixel32(2, 2), 0xFF000002u);
  // The sprite stands at its own x of 5; the target's 40 plays no part.
  EXPECT_EQ(sprite->getScreenPosition()->x(), 5);
}

TEST_F(EffectSpriteTest, ThePictureIsReusedWhileItsSizeHolds) {
  auto target = stripSprite(2);
  auto sprite = std::make_shared<PxEffectSprite>(target);
  sprite->draw();
  auto first = sprite->pixels();
  target->animation->set_frameIndex(1);
  sprite->draw();
  EXPECT_EQ(sprite->pixels(), first);
  EXPECT_EQ(first->getPixel32(1, 1), 0xFF000002u);
  // Going from 4 x 4 to 6 x 3 forces a new bitmap, where the frame change before only refilled the
  // old one.
  target->makeGraphic(6, 3, 0xFF00FFFF, true);
  sprite->draw();
  EXPECT_NE(sprite->pixels(), first);
  EXPECT_EQ(sprite->pixels()->width(), 6);
  EXPECT_EQ(sprite->pixels()->getPixel32(5, 2), 0xFF00FFFFu);
}

TEST_F(EffectSpriteTest, ActiveEffectsRunInOrderAndMoveThePicture) {
  auto a = std::make_shared<MarkEffect>(0xFF0000FF, 3, 1);
  auto b = std::make_shared<MarkEffect>(0xFFFF0000, 2, 2);
  auto off = std::make_shared<MarkEffect>(0xFF00FF00, 50, 50);
  off->active = false;
  auto sprite = std::make_shared<PxEffectSprite>(stripSprite(1), std::vector<std::shared_ptr<IPxEffect>>{a, b, off});
  sprite->update(0.01);
  sprite->draw();
  EXPECT_EQ(a->updates, 1);
  EXPECT_EQ(off->updates, 0);
  EXPECT_EQ(off->applies, 0);
  EXPECT_EQ(sprite->pixels()->getPixel32(0, 0), 0xFFFF0000u) << "the later effect wins";
  // 3 + 2 and 1 + 2: the inactive effect's 50 is left out of the sum.
  EXPECT_EQ(sprite->_effectOffset->x(), 5);
  EXPECT_EQ(sprite->_effectOffset->y(), 3);
  EXPECT_EQ(sprite->getScreenPosition()->x(), 5);

  sprite->effectsEnabled = false;
  sprite->update(0.01);
  sprite->draw();
  EXPECT_EQ(a->updates, 1);
  EXPECT_EQ(a->applies, 1);
  EXPECT_EQ(sprite->_effectOffset->x(), 0);
  // The frame is copied afresh on each draw, so the red mark does not outlast the effects.
  EXPECT_EQ(sprite->pixels()->getPixel32(0, 0), 0xFF000001u);
  sprite->destroy();
  EXPECT_EQ(a->destroys, 1);
  EXPECT_TRUE(sprite->effects.empty());
}

TEST_F(EffectSpriteTest, ItAdvancesAnAnimatedTarget) {
  auto target = stripSprite(3);
  target->animation->add("run", {0, 1, 2}, 10);
  target->animation->play("run");
  auto sprite = std::make_shared<PxEffectSprite>(target);
  // Eleven steps make 0.11 s, just past the 0.1 s a frame lasts at 10 frames a second.
  for (int i = 0; i < 11; ++i) sprite->update(0.01);
  EXPECT_EQ(target->animation->frameIndex(), 1);
  sprite->updateTargetAnimation = false;
  for (int i = 0; i < 11; ++i) sprite->update(0.01);
  EXPECT_EQ(target->animation->frameIndex(), 1);
}

}  // namespace
}  // namespace pxe::test

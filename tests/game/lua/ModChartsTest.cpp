/*
 * Checks on a 100 Hz clock stepped by hand that three endless vertical bounces start at their
 * offset, ease to the sprite's place and swing back.
 */
#include <gtest/gtest.h>

#include "game/lua/ModCharts.h"
#include "game/play/PlayFixture.h"
#include "pxe/PxSprite.h"
#include "pxe/tweens/PxTweenManager.h"
#include "pxe/tweens/motion/LinearMotion.h"

namespace game::test {
namespace {

using ModChartsTest = PlayTest;

TEST_F(ModChartsTest, BouncesSwingBetweenTheirOffsetAndThePlaceForEver) {
  struct Case {
    std::shared_ptr<pxe::LinearMotion> (*bounce)(const std::shared_ptr<pxe::PxObject>&, double);
    double offset;
  };
  const Case cases[] = {{ModCharts::bounceLoop11, 60}, {ModCharts::bounceLoop2, -400}, {ModCharts::bounceLoop4, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    auto sprite = std::make_shared<pxe::PxSprite>(100, 200);
    ASSERT_TRUE(c.bounce(sprite, 2));
    auto step = [](double seconds) {
      // The 1e-9 slack stops rounding in the summed t from adding an extra tick.
      for (double t = 0; t < seconds - 1e-9; t += 0.01) pxe::PxTween::globalManager->update(0.01);
    };
    // The first tick already puts the sprite at the offset end: y is near 260 for offset 60.
    step(0.01);
    EXPECT_NEAR(sprite->y(), 200 + c.offset, std::abs(c.offset) * 0.001);
    step(0.99);
    // Eased: half way in time is half way in place, the ends are slow.
    EXPECT_NEAR(sprite->y(), 200 + c.offset / 2, std::abs(c.offset) * 0.02);
    step(1);
    EXPECT_NEAR(sprite->y(), 200, 1e-6);
    // Four seconds in, the second 2-second leg has ended.
    step(2);
    EXPECT_NEAR(sprite->y(), 200 + c.offset, 1e-6);
    step(2);
    EXPECT_NEAR(sprite->y(), 200, 1e-6);
    EXPECT_EQ(sprite->x(), 100);
    // The loops never finish and the manager is global, so they would keep running into the next
    // case.
    pxe::PxTween::globalManager->clear();
  }
}

}  // namespace
}  // namespace game::test

/*
 * Checks how OFLSprite copies a vector drawing into its own bitmap: once when constructed and once
 * in each of its first two updates, then no more. The fixture's half-transparent red rectangle
 * makes the number of draws readable from a pixel's alpha.
 */
#include "ShellFixture.h"
#include "game/shell/OFLSprite.h"
#include "platform/display/DisplayObject.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/Graphics.h"

namespace game::test {
namespace {

class OFLSpriteTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    startGame();
    graph = std::make_shared<kit::Sprite>();
    graph->graphics().beginFill(0xFF0000, 0.5);
    graph->graphics().drawRect(0, 0, 495, 240);
    graph->graphics().endFill();
  }
  uint32_t alphaAt(OFLSprite& sprite, int x, int y) { return sprite.pixels()->getPixel32(x, y) >> 24; }

  std::shared_ptr<kit::Sprite> graph;
};

TEST_F(OFLSpriteTest, DrawsThreeTimesWithoutClearingThenNeverAgain) {
  // The drawing is 495 wide but the bitmap keeps the 460 asked for. An x of 770 follows from a
  // game width of 1280.
  auto sprite = std::make_shared<OFLSprite>(pxe::PxG::width - 510, 45, 460, 240, graph);
  ASSERT_TRUE(sprite->pixels());
  EXPECT_EQ(sprite->pixels()->width(), 460);
  EXPECT_EQ(sprite->pixels()->height(), 240);
  EXPECT_EQ(sprite->x(), 770);
  std::vector<uint32_t> alphas{alphaAt(*sprite, 100, 100)};
  for (int update = 0; update < 4; ++update) {
    sprite->update(1.0 / 120);
    alphas.push_back(alphaAt(*sprite, 100, 100));
  }
  // Half-transparent red piles up: 1/2, 3/4, 7/8, then it stays.
  EXPECT_NEAR(alphas[0], 128, 2);
  EXPECT_NEAR(alphas[1], 191, 2);
  EXPECT_NEAR(alphas[2], 223, 2);
  EXPECT_EQ(alphas[3], alphas[2]);
  EXPECT_EQ(alphas[4], alphas[2]);
  EXPECT_EQ(sprite->_frameCount, 2);
}

TEST_F(OFLSpriteTest, ChangesAfterTheThirdDrawAreNotShown) {
  auto sprite = std::make_shared<OFLSprite>(0, 0, 460, 240, graph);
  // With the draw in the constructor, these two updates use up the three draws, so the blue square
  // drawn next never reaches the bitmap.
  sprite->update(0);
  sprite->update(0);
  graph->graphics().clear();
  graph->graphics().beginFill(0x0000FF);
  graph->graphics().drawRect(0, 0, 10, 10);
  sprite->update(0);
  EXPECT_EQ(sprite->pixels()->getPixel(5, 5), 0xFF0000u);
}

}  // namespace
}  // namespace game::test

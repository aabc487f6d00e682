#include <gtest/gtest.h>

#include <algorithm>

#include "TransitionTestSupport.h"
#include "pxe/DrawHarness.h"
#include "pxe/PxSprite.h"

namespace pxe::test {
namespace {

// A screen on a white backdrop.
struct WhiteScreen : TransState {
  using TransState::TransState;
  void create() override {
    auto back = std::make_shared<PxSprite>();
    back->makeGraphic(PxG::width, PxG::height, 0xFFFFFFFF);
    add(back);
    TransState::create();
  }
};

// The game's two fades (black vertical wipes: down over the screen in
// 0.7 s, then on down and away from the next screen in 1 s), read back from
// the window.
class TransitionDrawTest : public DrawTest {
 protected:
  TransitionDefaultsGuard defaults;
  std::vector<std::string> log;
  std::shared_ptr<WhiteScreen> a, b;

  void startGame() {
    game = std::make_shared<PxGame>(kSize, kSize,
                                    [this] {
                                      // Records cover the game area of the moment they are made.
                                      PxTransitionableState::defaultTransOut = fade(0.7, 0, 1);
                                      PxTransitionableState::defaultTransIn = fade(1.0, 0, -1);
                                      // The first screen has no in-transition of its own.
                                      a = std::make_shared<WhiteScreen>(&log, "A",
                                                                        std::make_shared<TransitionData>("none"));
                                      return a;
                                    },
                                    1.0, 120, 120, true);
    game->getTimer = [this] { return now; };
    kit::Application::stage().addChild(game);
    PxG::mouse()->set_visible(false);
    // One update of exactly the frame's time per frame.
    PxG::fixedTimestep = false;
    b = std::make_shared<WhiteScreen>(&log, "B");
  }
  // How many pixels of the frame are not near the colour.
  int pixelsOff(uint32_t color) {
    auto px = kit::readPixels(0, 0, kSize, kSize);
    return int(std::count_if(px.begin(), px.end(), [&](uint32_t p) { return !near(p, color, 8); }));
  }
  bool created(const std::string& name) { return std::find(log.begin(), log.end(), name) != log.end(); }
};

TEST_P(TransitionDrawTest, TheOutFadeCoversTheScreenAndTheNextScreenIsRevealedAfterOneSecond) {
  startGame();
  frame();
  EXPECT_EQ(pixelsOff(0xFFFFFFFF), 0) << "the first screen shows at once";
  PxG::switchState(b);
  frame();
  EXPECT_EQ(pixelsOff(0xFFFFFFFF), 0) << "the cover starts above the screen";
  EXPECT_EQ(PxG::state(), a);
  int frames = 0;
  while (!a->transOutFinished && frames++ < 200) {
    frame();
    if (!a->transOutFinished) { EXPECT_EQ(PxG::state(), a); }
  }
  ASSERT_TRUE(a->transOutFinished);
  EXPECT_GE(frames, 65) << "0.7 s of 10 ms frames";
  EXPECT_EQ(pixelsOff(0xFF000000), 0) << "covered at the end of the out-fade";
  while (!created("B.create") && frames++ < 400) frame();
  ASSERT_EQ(PxG::state(), b);
  EXPECT_EQ(pixelsOff(0xFF000000), 0) << "the next screen starts covered";
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_GT(pixelsOff(0xFF000000), 0) << "and is being revealed";
  EXPECT_GT(pixelsOff(0xFFFFFFFF), 0);
  for (int i = 0; i < 71; ++i) frame();
  EXPECT_EQ(pixelsOff(0xFFFFFFFF), 0) << "fully revealed one second in";
}

INSTANTIATE_TEST_SUITE_P(Modes, TransitionDrawTest, ::testing::Values(DrawMode::Tile, DrawMode::Blit),
                         drawModeName);

}  // namespace
}  // namespace pxe::test

/*
 * Runs the application's own frame loop with a game whose state just counts updates, to see
 * start-up, sixty frames and shutdown work together. The application must be initialised before
 * the game is built, and the game is released before PxG and the application shut down.
 */
#include <gtest/gtest.h>

#include "platform/app/Application.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/PxState.h"

namespace pxe {
namespace {

struct Counter : PxState {
  static inline int updates = 0;
  void update(double e) override {
    ++updates;
    PxState::update(e);
  }
};

// The real window (offscreen driver), the real clock, an empty state.
TEST(RealLoop, SixtyFramesOfAnEmptyState) {
  kit::WindowConfig config;
  config.hidden = true;
  ASSERT_TRUE(kit::Application::init(config));
  PxG::renderContextType = [] { return kit::Application::renderContextType(); };
  auto game = std::make_shared<PxGame>(0, 0, [] { return std::make_shared<Counter>(); }, 1.0, 120, 120, true);
  kit::Application::stage().addChild(game);
  EXPECT_EQ(PxG::width, kit::Application::stage().stageWidth);
  for (int i = 0; i < 60; ++i) kit::Application::frame();
  // The real clock decides how many updates sixty frames yield, so there is just a lower bound.
  EXPECT_GE(Counter::updates, 1);
  EXPECT_TRUE(PxG::renderTile || PxG::renderBlit);
  kit::Application::stage().removeChildren();
  game.reset();
  PxG::shutdown();
  kit::Application::shutdown();
}

}  // namespace
}  // namespace pxe

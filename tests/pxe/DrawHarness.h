#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/app/Application.h"
#include "platform/gfx/FrameRenderer.h"
#include "platform/gfx/RenderFixture.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/PxState.h"
#include "pxe/input/PxMouse.h"

namespace pxe::test {

enum class DrawMode { Tile, Blit };

inline std::string drawModeName(const ::testing::TestParamInfo<DrawMode>& info) {
  return info.param == DrawMode::Tile ? "Tile" : "Blit";
}

// A state whose create runs the test's scene builder.
struct SceneState : PxState {
  std::function<void(SceneState&)> build;
  void create() override {
    if (build) build(*this);
  }
};

// A hidden 64 x 64 window and a 64 x 64 game in it, in tile mode (GL) or in
// blit mode (software compositor). Frames are driven by hand with a set
// clock; what is drawn is read back from the window's last frame.
class DrawTest : public ::testing::TestWithParam<DrawMode> {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    kit::WindowConfig config;
    config.hidden = true;
    config.width = kSize;
    config.height = kSize;
    config.resizable = false;
    config.forceSoftware = GetParam() == DrawMode::Blit;
    ASSERT_TRUE(kit::Application::init(config));
    if (GetParam() == DrawMode::Tile && kit::Application::renderContextType() != "opengl")
      GTEST_SKIP() << "no OpenGL context here";
    kit::Application::stage().color = 0xFF000000;
    PxG::renderContextType = [] { return kit::Application::renderContextType(); };
  }
  void TearDown() override {
    if (game) {
      kit::Application::stage().removeChildren();
      game.reset();
      PxG::shutdown();
    }
    kit::Application::shutdown();
  }

  // Starts the game; `build` fills the first state when it is created.
  void start(std::function<void(SceneState&)> build) {
    game = std::make_shared<PxGame>(kSize, kSize,
                                    [build] {
                                      auto s = std::make_shared<SceneState>();
                                      s->build = build;
                                      return s;
                                    },
                                    1.0, 120, 120, true);
    game->getTimer = [this] { return now; };
    kit::Application::stage().addChild(game);
    // The engine's cursor picture shows from the game's start; it would cover
    // the top-left pixels that the tests read.
    PxG::mouse()->set_visible(false);
    ASSERT_EQ(PxG::renderTile, GetParam() == DrawMode::Tile);
  }
  void frame(int ms = 10) {
    now += ms;
    kit::Application::frame();
  }
  uint32_t pixel(int x, int y) { return kit::readPixels(x, y, 1, 1)[0]; }

  // Equal within a small tolerance per channel (GL and the CPU round at
  // slightly different places).
  static ::testing::AssertionResult near(uint32_t got, uint32_t want, int tolerance = 3) {
    return kit::test::nearColor(got, want, tolerance);
  }

  std::shared_ptr<PxGame> game;
  int32_t now = 0;
};

}  // namespace pxe::test

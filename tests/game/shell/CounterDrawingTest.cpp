#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ShellFixture.h"
#include "game/shell/ApplicationMain.h"
#include "game/shell/Main.h"
#include "platform/app/Application.h"
#include "platform/display/Stage.h"
#include "platform/gfx/FrameRenderer.h"
#include "platform/gfx/RenderFixture.h"
#include "platform/text/FontRegistry.h"
#include "pxe/PxGame.h"
#include "pxe/PxSprite.h"
#include "pxe/PxState.h"
#include "support/RealTime.h"

namespace game::test {
namespace {

enum class Drawing { Gl, Software };

// The document root in a small hidden window, drawn by GL or by the software
// compositor, on a clock the test sets.
class CounterDrawingTest : public ShellTest, public ::testing::WithParamInterface<Drawing> {
 protected:
  static constexpr int kWidth = 160, kHeight = 90;

  void SetUp() override {
    ShellTest::SetUp();
    useFixtureTree();
    kit::WindowConfig config;
    config.hidden = true;
    config.width = kWidth;
    config.height = kHeight;
    config.resizable = false;
    config.forceSoftware = GetParam() == Drawing::Software;
    ASSERT_TRUE(kit::Application::init(config));
    if (GetParam() == Drawing::Gl && kit::Application::renderContextType() != "opengl")
      GTEST_SKIP() << "no OpenGL context here";
    kit::Application::stage().color = 0xFF000000;
    pxe::PxG::renderContextType = [] { return kit::Application::renderContextType(); };
  }
  // A font of the build machines (fonts-dejavu-core) as the default: the
  // fixture tree has none.
  static void registerDefaultFont() {
    const char* family = "Counter Test Mono";
    ASSERT_TRUE(kit::FontRegistry::registerFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", family))
        << "the DejaVu fonts are missing; run scripts/setup";
    kit::FontRegistry::setDefaultFamily(family);
  }
  void TearDown() override {
    ApplicationMain::dispatchExit(0);
    CachedFrames::stopLoaders();
    if (kit::Application::isInitialized()) kit::Application::stage().removeChildren();
    root.reset();
    pxe::PxG::shutdown();
    kit::Application::shutdown();
    kit::FontRegistry::clear();
    ShellTest::TearDown();
  }
  void frame() {
    now += 10;
    kit::Application::frame();
  }
  // Whether any pixel of the counter's corner is (nearly) white.
  static bool whiteInCorner() {
    const std::vector<uint32_t> pixels = kit::readPixels(10, 3, 40, 12);
    for (uint32_t p : pixels)
      if ((p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200) return true;
    return false;
  }

  std::shared_ptr<Main> root;
  int32_t now = 100000;
};

// A screen that covers the top-left corner, as the main menu's version line
// does: the counter's white digits show over it.
TEST_P(CounterDrawingTest, TheCounterIsDrawnOverTheGame) {
  root = std::make_shared<Main>();
  kit::Application::stage().addChild(root);
  ASSERT_TRUE(root->game);
  root->game->getTimer = [this] { return now; };
  registerDefaultFont();
  auto screen = std::make_shared<pxe::PxState>();
  pxe::PxG::switchState(screen);
  // The preloading screen's thread is still at work: the switch waits on it.
  ASSERT_TRUE(support::waitUntil([&] { return pxe::PxG::state() == screen; }, [this] { frame(); }))
      << "the screen never opened";
  auto cover = std::make_shared<pxe::PxSprite>(0, 0);
  cover->makeGraphic(pxe::PxG::width, pxe::PxG::height, 0xFFFF0000);
  cover->scrollFactor->set(0, 0);
  screen->add(cover);

  Main::toggleFPS(false);
  frame();
  const uint32_t covered = kit::readPixels(100, 60, 1, 1)[0];
  ASSERT_TRUE(kit::test::nearColor(covered, 0xFFFF0000, 3)) << "the screen is not drawn";
  ASSERT_FALSE(whiteInCorner()) << "the corner shows the screen alone";
  Main::toggleFPS(true);
  frame();
  EXPECT_TRUE(whiteInCorner()) << "the counter is hidden under the screen";
}

INSTANTIATE_TEST_SUITE_P(Renderers, CounterDrawingTest, ::testing::Values(Drawing::Gl, Drawing::Software),
                         [](const ::testing::TestParamInfo<Drawing>& info) {
                           return info.param == Drawing::Gl ? "Gl" : "Software";
                         });

}  // namespace
}  // namespace game::test

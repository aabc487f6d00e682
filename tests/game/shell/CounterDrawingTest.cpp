#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ShellFixture.h"
#include "game/shell/ApplicationMain.h"
#include "game/shell/Main.h"
#include "platform/app/Alert.h"
#include "platform/text/TextField.h"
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

// A message that no box can show (here no display has one) is drawn in the
// game's own text over the game, for its time on the game's clock and no
// longer; the alert says it did not show.
TEST_P(CounterDrawingTest, AMessageNoBoxCanShowIsDrawnOverTheGameForItsTime) {
  root = std::make_shared<Main>();
  kit::Application::stage().addChild(root);
  ASSERT_TRUE(root->game);
  root->game->getTimer = [this] { return now; };
  registerDefaultFont();
  auto screen = std::make_shared<pxe::PxState>();
  pxe::PxG::switchState(screen);
  ASSERT_TRUE(support::waitUntil([&] { return pxe::PxG::state() == screen; }, [this] { frame(); }))
      << "the screen never opened";
  auto cover = std::make_shared<pxe::PxSprite>(0, 0);
  cover->makeGraphic(pxe::PxG::width, pxe::PxG::height, 0xFFFF0000);
  cover->scrollFactor->set(0, 0);
  screen->add(cover);
  Main::toggleFPS(false);
  frame();
  auto inTheNotice = [] { return kit::readPixels(25, 25, 1, 1)[0]; };
  ASSERT_TRUE(kit::test::nearColor(inTheNotice(), 0xFFFF0000, 3)) << "the screen is not drawn";

  const kit::AlertHandler previous = kit::setAlertHandler(nullptr);
  const bool shown = kit::alert("Chart saved", "saved as /home/x/drellwinter-hard.json");
  kit::setAlertHandler(previous);
  EXPECT_FALSE(shown) << "no box could show, yet the alert says it did";
  frame();
  const int32_t shownAt = now;
  auto notice = root->noticeText();
  ASSERT_TRUE(notice) << "the message is not shown in the game";
  EXPECT_EQ(notice->text(), "Chart saved\nsaved as /home/x/drellwinter-hard.json");
  EXPECT_FALSE(kit::test::nearColor(inTheNotice(), 0xFFFF0000, 60)) << "the notice is not drawn over the game";

  // Its last moment, then its end.
  now = shownAt + Main::kNoticeMs - 11;
  frame();
  EXPECT_TRUE(root->noticeText()) << "gone before its time";
  now = shownAt + Main::kNoticeMs - 10;
  frame();
  EXPECT_FALSE(root->noticeText()) << "still shown past its time";
  EXPECT_TRUE(kit::test::nearColor(inTheNotice(), 0xFFFF0000, 3)) << "the notice is still drawn";
}

INSTANTIATE_TEST_SUITE_P(Renderers, CounterDrawingTest, ::testing::Values(Drawing::Gl, Drawing::Software),
                         [](const ::testing::TestParamInfo<Drawing>& info) {
                           return info.param == Drawing::Gl ? "Gl" : "Software";
                         });

}  // namespace
}  // namespace game::test

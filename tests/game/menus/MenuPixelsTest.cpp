// The title and the main menu in a real hidden window, drawn by GL and by
// the software compositor: the pictures read back where they belong.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "MenuFixture.h"
#include "game/settings/BrelEngineData.h"
#include "game/shell/ManifestResources.h"
#include "platform/app/Application.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/FrameRenderer.h"
#include "platform/gfx/GLBackend.h"
#include "platform/gfx/RenderFixture.h"
#include "platform/storage/TempDataFolder.h"
#include "pxe/PxGame.h"
#include "pxe/PxSprite.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxFrame.h"
#include "pxe/graphics/frames/PxFramesCollection.h"
#include "pxe/input/PxMouse.h"
#include "pxe/math/PxRect.h"
#include "pxe/util/PxSave.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's header does not come with every compiler.
extern "C" void __sanitizer_purge_allocator();
#endif

namespace game::test {
namespace {

using kit::test::Mode;
namespace fs = std::filesystem;

class MenuPixelsTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    const char* source = std::getenv("PXE_SOURCE_DIR");
    if (!source || !fs::exists(fs::path(source) / "gen/manifest/default.json"))
      GTEST_SKIP() << "needs the generated asset tree";
    kit::Assets::setRoot(fs::path(source) / "gen");
    ManifestResources::init(kit::Value());
    for (const auto& name : ManifestResources::preloadLibraryNames) kit::AssetLibraries::loadLibrary(name);
    kit::WindowConfig config;
    config.hidden = true;
    config.width = 1280;
    config.height = 720;
    config.resizable = false;
    config.forceSoftware = GetParam() == Mode::Software;
    ASSERT_TRUE(kit::Application::init(config));
    if (GetParam() == Mode::GL && kit::Application::renderContextType() != "opengl")
      GTEST_SKIP() << "no OpenGL context here";
    kit::Application::stage().color = 0xFF000000;
    pxe::PxG::renderContextType = [] { return kit::Application::renderContextType(); };
    resetMenuStatics();
  }
  void TearDown() override {
    if (game) {
      kit::Application::stage().removeChildren();
      game.reset();
      pxe::PxG::shutdown();
    }
    resetMenuStatics();
    kit::Application::shutdown();
    kit::AssetLibraries::clear();
    kit::Assets::setRoot(previousRoot);
  }

  void start(std::function<std::shared_ptr<pxe::PxState>()> first) {
    game = std::make_shared<pxe::PxGame>(1280, 720, std::move(first), 1.0, 120, 120, true);
    game->getTimer = [this] { return now; };
    pxe::PxG::save->bind("plovik", "zelvorin99");
    PlayerSettings::init();
    BrelEngineData::initSave();
    kit::Application::stage().addChild(game);
    pxe::PxG::mouse()->set_visible(false);
  }
  // Engine updates for the time, then platform frames that draw: drawing
  // every update of a full window would only make the test slow.
  void run(double seconds) {
    kit::Application::frame();  // the first state is made
    for (int i = 0; i < static_cast<int>(seconds * 120); ++i) game->step();
    for (int i = 0; i < 2; ++i) {
      now += 1;
      kit::Application::frame();
    }
  }
  static uint32_t pixel(int x, int y) { return kit::readPixels(x, y, 1, 1)[0]; }
  // The colour of a sprite's picture at a point of its current frame.
  static uint32_t source(const pxe::PxSprite& sprite, int frameX, int frameY) {
    double x = frameX, y = frameY;
    if (auto frame = sprite.frame()) {
      x += frame->frame()->x;
      y += frame->frame()->y;
    }
    return sprite.graphic()->bitmap()->getPixel32(static_cast<int>(x), static_cast<int>(y));
  }

  kit::test::TempDataFolder slots;
  std::shared_ptr<pxe::PxGame> game;
  int32_t now = 0;
  fs::path previousRoot = kit::Assets::root();
};

TEST_P(MenuPixelsTest, TitleShowsTheLogoRisenAboveThePrompt) {
  TitleState::initialized = true;  // a later title: the scene at once
  start([] { return std::make_shared<TitleState>(); });
  run(5.5);  // the logo has risen and the white flash is gone
  auto title = std::dynamic_pointer_cast<TitleState>(pxe::PxG::state());
  ASSERT_TRUE(title);
  ASSERT_DOUBLE_EQ(title->logoBl->y(), 380);
  // The logo, 0.67 of its size, from (390, 380).
  EXPECT_TRUE(kit::test::nearColor(pixel(778, 567), source(*title->logoBl, 579, 279), 4));
  EXPECT_TRUE(kit::test::nearColor(pixel(400, 390), source(*title->logoBl, 15, 15), 4));
  // The prompt below it, at its own size from (100, 576).
  EXPECT_TRUE(kit::test::nearColor(pixel(1150, 650), source(*title->titleText, 1050, 74), 4));
}

TEST_P(MenuPixelsTest, MainMenuShowsItsFirstRowAndItsPlatesAroundTheCentre) {
  start([] { return std::make_shared<MainMenuState>(); });
  run(2.5);  // row 1 has flown in
  auto menu = std::dynamic_pointer_cast<MainMenuState>(pxe::PxG::state());
  ASSERT_TRUE(menu);
  std::vector<std::shared_ptr<pxe::PxSprite>> buttons(3);
  menu->menuItems->forEach([&](const std::shared_ptr<pxe::PxSprite>& b) { buttons[b->ID] = b; });
  // "story mode" highlighted at (30, 100), "options" below at (30, 280), both 0.62 of their size.
  EXPECT_TRUE(kit::test::nearColor(pixel(203, 143), source(*buttons[0], 279, 69), 4));
  EXPECT_TRUE(kit::test::nearColor(pixel(203, 323), source(*buttons[1], 279, 69), 4));
  EXPECT_FALSE(kit::test::nearColor(source(*buttons[0], 279, 69), source(*buttons[1], 279, 69), 4));
  // The title plate in world space: the camera looks at the origin.
  EXPECT_TRUE(kit::test::nearColor(pixel(600, 200), source(*menu->title, 114, 232), 4));
}

// The resident set of the process, in MB, without the freed memory that the
// allocators keep (the sanitizer's quarantine, malloc's free lists): what is
// held now, by the program and by its graphics driver.
double heldMegabytes() {
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_purge_allocator();
#endif
  malloc_trim(0);
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024;
  return 0;
}

// Frames handed over as fast as the loop can make them, with no time for the
// driver between them: a driver that draws them slower than that (a software
// one) must not be left holding more and more of them.
TEST_P(MenuPixelsTest, TheTitleDrawnFrameAfterFrameHoldsNoMoreMemory) {
  if (GetParam() != Mode::GL) GTEST_SKIP() << "the software compositor draws each frame before the next";
#if defined(__SANITIZE_THREAD__)
  // The thread checker's allocator keeps what is freed, and its shadow of
  // every page grows with it: memory is measured in the other builds.
  GTEST_SKIP() << "memory is not measured under the thread checker";
#endif
  TitleState::initialized = true;
  start([] { return std::make_shared<TitleState>(); });
  run(5.5);
  auto frames = [&](int count) {
    double most = 0;
    for (int i = 0; i < count; ++i) {
      game->step();
      now += 8;
      kit::Application::frame();
      if (i % 25 == 0) most = std::max(most, heldMegabytes());
    }
    return most;
  };
  frames(50);  // buffers and caches grown to what a frame needs
  kit::GLBackend::finishDrawing();
  const double before = heldMegabytes();
  const double most = frames(500);
  kit::GLBackend::finishDrawing();
  const double after = heldMegabytes();
  // A frame in flight holds about a megabyte of the driver's.
  EXPECT_LT(most - before, 16) << "from " << before << " MB";
  EXPECT_LT(after - before, 16) << "from " << before << " MB";
}

INSTANTIATE_TEST_SUITE_P(Modes, MenuPixelsTest, ::testing::Values(Mode::GL, Mode::Software), kit::test::modeName);

}  // namespace
}  // namespace game::test

#pragma once

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/editor/ChartingState.h"
#include "game/play/PlayState.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/PlayerSettings.h"
#include "game/shell/ManifestResources.h"
#include "game/shell/Paths.h"
#include "platform/app/Application.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/gfx/FrameRenderer.h"
#include "platform/gfx/RenderFixture.h"
#include "platform/input/InputEvent.h"
#include "platform/input/Mouse.h"
#include "platform/storage/TempDataFolder.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/input/PxMouse.h"
#include "pxe/util/PxSave.h"

namespace game::test {

// The chart editor in a hidden 1280 x 720 window drawn by GL, on the
// generated asset tree, with a clock and a mouse driven by hand. What is
// drawn is read back from the window's last frame; with PXE_EDITOR_SCREENSHOT
// set, each frame read is also written as a PNG named by that prefix and the
// caller's name for it.
class EditorWindowTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1280, kHeight = 720;

  void SetUp() override {
    const char* source = std::getenv("PXE_SOURCE_DIR");
    if (!source || !std::filesystem::exists(std::filesystem::path(source) / "gen/manifest/default.json"))
      GTEST_SKIP() << "needs the generated asset tree";
    kit::Assets::setRoot(std::filesystem::path(source) / "gen");
    ManifestResources::init(kit::Value());
    for (const auto& name : ManifestResources::preloadLibraryNames) kit::AssetLibraries::loadLibrary(name);
    for (const char* name : {"songs", "shared", "week1"}) {
      kit::AssetLibraries::setLibraryPath(name, std::string("manifest/") + name + ".json");
      kit::AssetLibraries::loadLibrary(name);
    }
    Paths::setCurrentLevel("week1");
    kit::WindowConfig config;
    config.hidden = true;
    config.width = kWidth;
    config.height = kHeight;
    config.resizable = false;
    ASSERT_TRUE(kit::Application::init(config));
    if (kit::Application::renderContextType() != "opengl") GTEST_SKIP() << "no OpenGL context here";
    kit::Application::stage().color = 0xFF000000;
    pxe::PxG::renderContextType = [] { return kit::Application::renderContextType(); };
    game = std::make_shared<pxe::PxGame>(kWidth, kHeight, nullptr, 1.0, 120, 120, true);
    game->getTimer = [this] { return now; };
    pxe::PxG::save->bind("plovik", "zelvorin99");
    PlayerSettings::init();
    BrelEngineData::initSave();
    kit::Application::stage().addChild(game);
    ChartingState::lastSection = 0;
    PlayState::storyDifficulty = 1;
    PlayState::isSM = false;
  }
  void TearDown() override {
    if (game) {
      kit::Application::stage().removeChildren();
      game.reset();
      pxe::PxG::shutdown();
    }
    PlayState::SONG = SongData();
    ChartingState::_song = SongData();
    Paths::currentLevel.reset();
    kit::Application::shutdown();
    kit::AssetLibraries::clear();
    kit::Assets::setRoot(previousRoot);
    kit::Mouse::setPosition(0, 0);
  }

  // Opens the editor on the chart and runs it past its fifth frame.
  void open(SongData chart) {
    PlayState::SONG = std::move(chart);
    editor = std::make_shared<ChartingState>();
    pxe::PxG::switchState(editor);
    for (int i = 0; i < 8; ++i) game->step();
    pxe::PxG::mouse()->set_visible(false);
    draw();
  }
  // Platform frames that draw what the updates left.
  void draw() {
    for (int i = 0; i < 2; ++i) {
      now += 1;
      kit::Application::frame();
    }
  }
  void mouse(const char* type) {
    kit::MouseEvent e(type);
    e.stageX = kit::Mouse::stageX();
    e.stageY = kit::Mouse::stageY();
    kit::Application::stage().dispatchEvent(e);
  }
  // A left click at a screen position, each step followed by an update.
  void click(double x, double y) {
    kit::Mouse::setPosition(x, y);
    mouse(kit::MouseEvent::MOUSE_MOVE);
    game->step();
    mouse(kit::MouseEvent::MOUSE_DOWN);
    game->step();
    mouse(kit::MouseEvent::MOUSE_UP);
    game->step();
  }

  // The whole window as 0xAARRGGBB, top row first; written out when asked.
  std::vector<uint32_t> screen(const std::string& name = "editor") {
    std::vector<uint32_t> pixels = kit::readPixels(0, 0, kWidth, kHeight);
    if (const char* prefix = std::getenv("PXE_EDITOR_SCREENSHOT")) {
      const std::string file = prefix + name + ".png";
      std::vector<uint8_t> rgba;
      rgba.reserve(pixels.size() * 4);
      for (uint32_t c : pixels)
        for (int shift : {16, 8, 0, 24}) rgba.push_back(uint8_t(c >> shift));
      stbi_write_png(file.c_str(), kWidth, kHeight, 4, rgba.data(), kWidth * 4);
    }
    return pixels;
  }

  kit::test::TempDataFolder slots;
  std::shared_ptr<pxe::PxGame> game;
  std::shared_ptr<ChartingState> editor;
  int32_t now = 0;
  std::filesystem::path previousRoot = kit::Assets::root();
};

}  // namespace game::test

#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../play/PlayFlowFixture.h"
#include "game/chart/Replay.h"
#include "game/chart/smTools/SMFile.h"
#include "platform/app/Alert.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/audio/SoundCache.h"
#include "platform/core/Object.h"
#include "pxe/PxState.h"
#include "pxe/input/keyboard/PxKey.h"
#include "support/TempFolder.h"

namespace game::test {

// Stands in for the main menu where the menus are not built in.
struct MenuStandIn : pxe::PxState {};

inline void ensureMainMenu() {
  if (kit::ClassRegistry::find("game.menus.MainMenuState")) return;
  static kit::ClassInfo standIn("game.menus.MainMenuState", &pxe::PxState::staticClass(),
                                [] { return std::make_shared<MenuStandIn>(); });
  kit::ClassRegistry::add(standIn);
}

// The play screen of PlayFlowTest with the overlays it opens, pressed
// through the platform stage.
class OverlayTest : public PlayFlowTest {
 protected:
  void SetUp() override {
    PlayFlowTest::SetUp();
    ensureMainMenu();
  }

  void tap(int keyCode) {
    keyDown(keyCode);
    tick(frameMs);
    keyUp(keyCode);
    tick(frameMs);
  }

  std::shared_ptr<pxe::PxState> requested() const { return harness->game->_requestedState; }
  bool goesToMainMenu() const {
    auto next = requested();
    return next && (std::dynamic_pointer_cast<MenuStandIn>(next) ||
                    next->classInfo().name() == "game.menus.MainMenuState");
  }
  // A new play screen was asked for; it is not built here (its chart would
  // be the statics', not this test's), the current one stays.
  bool restartsTheSong(const std::shared_ptr<PlayState>& current) {
    auto next = std::dynamic_pointer_cast<PlayState>(requested());
    const bool fresh = next && next != current;
    harness->game->_requestedState = current;
    return fresh;
  }
};

namespace fs = std::filesystem;

// The overlay fixture on a copy of the generated tree (hard links where the
// file system allows; the asset store refuses symbolic links that lead
// outside its root), made for each test with an empty replay folder. Files
// the game writes there are new files, so the tree itself stays as it was;
// what one test replaced, converted or removed in its copy goes with it.
class MirroredTreeTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    // Replays go to the copy's replay folder, not to the test run's own.
    previousReplays = Replay::setFolder({});
    // Each test reads its StepMania files afresh.
    SMFile::forgetRefusals();
    auto tree = generatedTree();
    if (!tree || copy.path().empty()) return;
    mirror = copy.path();
    const fs::path made = mirror / "game";
    std::error_code ec;
    fs::copy(*tree, made, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (ec) {
      fs::remove_all(made);
      fs::copy(*tree, made, fs::copy_options::recursive);
    }
    root = made;
    fs::remove_all(root / "assets" / "replays");
    fs::create_directories(root / "assets" / "replays");
    previousAlert = kit::setAlertHandler(
        [this](const std::string& title, const std::string& message) { alerts.push_back(title + ": " + message); });
  }
  void TearDown() override {
    kit::setAlertHandler(previousAlert);
    OverlayTest::TearDown();
    Replay::setFolder(previousReplays);
    // Streamed sounds cached here read from the copy, which goes with the
    // suite: a later test asking for the same id would get a sound that
    // cannot play.
    kit::SoundCache::shared().clear();
  }
  bool useMirroredTree() {
    if (root.empty()) return false;
    kit::Assets::setRoot(root);
    for (const char* name : {"songs", "shared", "tutorial", "mirelok", "week1", "week2", "week3", "week4", "week5",
                             "week6", "sm", "default"}) {
      kit::AssetLibraries::setLibraryPath(name, std::string("manifest/") + name + ".json");
      kit::AssetLibraries::loadLibrary(name);
    }
    return true;
  }

  template <class S>
  std::shared_ptr<S> openState(std::shared_ptr<S> screen) {
    harness->game->_requestedState = screen;
    tick(frameMs);
    return screen;
  }
  // Replaces a file of the copy without touching the tree it was linked from.
  void replaceFile(const fs::path& relative, const std::string& text) {
    fs::remove(root / relative);
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << text;
  }

  support::TempFolder copy{"game-tree"};
  fs::path mirror;  // the copy's folder, with the tree in "game"
  fs::path root;
  std::vector<std::string> alerts;
  kit::AlertHandler previousAlert;
  fs::path previousReplays;
};

#define SKIP_WITHOUT_MIRRORED_TREE()                                                  \
  do {                                                                                \
    if (!useMirroredTree()) GTEST_SKIP() << "the generated asset tree is not built"; \
  } while (0)

}  // namespace game::test

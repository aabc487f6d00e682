#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "SettingsHarness.h"
#include "game/settings/BrelEngineData.h"
#include "game/shell/ManifestResources.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "pxe/PxState.h"

namespace game::test {

// The settings harness on the generated asset tree, with the start-up steps
// of the preloading screen done: a screen opened here finds its pictures,
// atlases and sounds.
struct ScreenHarness : SettingsHarness {
  std::filesystem::path previousRoot = kit::Assets::root();
  bool haveAssets = false;

  ScreenHarness() {
    if (const char* source = std::getenv("PXE_SOURCE_DIR")) {
      std::filesystem::path tree = std::filesystem::path(source) / "gen";
      if (std::filesystem::exists(tree / "manifest/default.json")) {
        kit::Assets::setRoot(tree);
        ManifestResources::init(kit::Value());
        for (const auto& name : ManifestResources::preloadLibraryNames) kit::AssetLibraries::loadLibrary(name);
        haveAssets = true;
      }
    }
    PlayerSettings::init();
    BrelEngineData::initSave();
  }
  ~ScreenHarness() {
    kit::AssetLibraries::clear();
    kit::Assets::setRoot(previousRoot);
  }

  // Switches to the state and runs the update that creates it.
  template <class S>
  std::shared_ptr<S> open(std::shared_ptr<S> screen) {
    pxe::PxG::switchState(screen);
    update();
    return screen;
  }
  void tap(int key) {
    press(key);
    update();
    release(key);
  }
  void updates(int n) {
    for (int i = 0; i < n; ++i) update();
  }
};

}  // namespace game::test

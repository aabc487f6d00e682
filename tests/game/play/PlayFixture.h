#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "game/chart/Conductor.h"
#include "game/play/PlayState.h"
#include "platform/core/MainThread.h"
#include "platform/audio/Audio.h"
#include "game/settings/KeyBinds.h"
#include "game/settings/BrelEngineData.h"
#include "game/chart/TimingStruct.h"
#include "game/settings/PlayerSettings.h"
#include "game/shell/CachedFrames.h"
#include "game/shell/Paths.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/storage/TempDataFolder.h"
#include "game/play/PlayStatics.h"
#include "pxe/GameHarness.h"
#include "pxe/PxG.h"
#include "pxe/math/PxRandom.h"
#include "pxe/util/PxSave.h"

namespace game::test {

// The generated asset tree ($PXE_SOURCE_DIR/gen), when the `assets` target
// has built it.
inline std::optional<std::filesystem::path> generatedTree() {
  const char* source = std::getenv("PXE_SOURCE_DIR");
  if (!source) return std::nullopt;
  std::filesystem::path tree = std::filesystem::path(source) / "gen";
  if (!std::filesystem::exists(tree / "manifest/shared.json")) return std::nullopt;
  return tree;
}


// A window-less game with the game's save slot in a temporary folder, and
// the play statics at their start values. Sprites built here go through
// the engine's graphic cache and sound front end.
class PlayTest : public ::testing::Test {
 protected:
  // Pausing rolls once in a thousand for the other pause screen, which
  // replaces the play screen. A test that means the pause menu seeds the
  // generator so that none of its next draws can land there.
  static void holdOffOtherPauseScreen() {
    for (int seed = 1;; ++seed) {
      pxe::PxRandom probe(seed);
      bool clear = true;
      for (int i = 0; i < 256 && clear; ++i) clear = probe.float_(0, 100) >= 1;
      if (clear) {
        pxe::PxG::random->set_initialSeed(seed);
        return;
      }
    }
  }

  void SetUp() override {
    resetPlayStatics();
    harness = std::make_unique<pxe::test::GameHarness>();
    pxe::PxG::save->bind("plovik", "zelvorin99");
  }
  void TearDown() override {
    resetPlayStatics();
    PlayerSettings::reset();
    harness.reset();
    pxe::PxG::fixedTimestep = true;
    kit::AssetLibraries::clear();
    kit::Assets::setRoot(previousRoot);
  }

  // Reads the assets from the generated tree with its twelve libraries;
  // false (the test then skips) when the tree has not been generated.
  bool useGeneratedTree() {
    auto tree = generatedTree();
    if (!tree) return false;
    kit::Assets::setRoot(*tree);
    for (const char* name : {"songs", "shared", "tutorial", "mirelok", "week1", "week2", "week3", "week4", "week5",
                             "week6", "sm", "default"}) {
      kit::AssetLibraries::setLibraryPath(name, std::string("manifest/") + name + ".json");
      kit::AssetLibraries::loadLibrary(name);
    }
    // As while a song plays: assets asked without a library are found in
    // the week's library or in "shared".
    Paths::setCurrentLevel("week1");
    return true;
  }

  // The game plays by itself, with no miss sounds.
  void playByBot() {
    PlayerSettings::init();
    BrelEngineData::initSave();
    KeyBinds::gamepad = false;
    setSetting("botplay", true);
    setSetting("missSounds", false);
  }

  // Switches to the play screen and runs its first update. The screen is
  // hidden: the play flow runs, not its drawing.
  template <class Screen>
  std::shared_ptr<Screen> openHidden(std::shared_ptr<Screen> screen) {
    pxe::PxG::switchState(screen);
    harness->game->step();
    screen->set_visible(false);
    return screen;
  }

  // Loads the big sheets the multi-atlas characters need, on this thread.
  void loadBigSheets() {
    auto cache = std::make_shared<CachedFrames>();
    for (const auto& sheet : CachedFrames::SHEETS) cache->load(sheet.key, sheet.path);
    CachedFrames::cachedInstance = cache;
  }

  void setSetting(const std::string& name, kit::Value value) { pxe::PxG::save->data.set(name, std::move(value)); }

  // Advances sprites by hand: `seconds` in steps of `step`.
  template <class Sprite>
  static void run(Sprite& sprite, double seconds, double step = 1.0 / 120) {
    for (double t = 0; t < seconds - 1e-9; t += step) sprite.update(step);
  }

  kit::test::TempDataFolder slots;
  std::unique_ptr<pxe::test::GameHarness> harness;
  std::filesystem::path previousRoot = kit::Assets::root();
};

// A play test in which the game plays by itself (bot play, no miss sounds)
// on the engine's hand-set clock and the audio layer's stepped clock, so a
// few minutes of music run in seconds.
class BotPlayTest : public PlayTest {
 protected:
  void SetUp() override {
    kit::Audio::useManualTime(true);
    PlayTest::SetUp();
    playByBot();
  }
  void TearDown() override {
    PlayTest::TearDown();
    kit::runMainThreadTasks();
    kit::Audio::useManualTime(false);
    TimingStruct::clearTimings();
  }
  // One platform frame `ms` later, with the audio moved on as much.
  void tick(int ms) {
    kit::Audio::advanceTime(ms);
    kit::runMainThreadTasks();
    harness->frame(ms);
  }
};

#define SKIP_WITHOUT_GENERATED_TREE()                                                  \
  do {                                                                                 \
    if (!useGeneratedTree()) GTEST_SKIP() << "the generated asset tree is not built"; \
  } while (0)

}  // namespace game::test

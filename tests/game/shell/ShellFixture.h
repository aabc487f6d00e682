#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "game/chart/Conductor.h"
#include "game/chart/TimingStruct.h"
#include "game/settings/PlayerSettings.h"
#include "game/shell/CachedFrames.h"
#include "game/shell/Caching.h"
#include "game/shell/DiscordClient.h"
#include "game/shell/ManifestResources.h"
#include "game/shell/MusicBeatState.h"
#include "game/shell/Paths.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/presence/Presence.h"
#include "platform/storage/TempDataFolder.h"
#include "pxe/GameHarness.h"
#include "pxe/PxG.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/util/PxSave.h"
#include "support/RealTime.h"

namespace game::test {

namespace fs = std::filesystem;

// The generated asset tree ($PXE_SOURCE_DIR/gen), when the `assets` target
// has built it.
inline std::optional<fs::path> generatedTree() {
  const char* source = std::getenv("PXE_SOURCE_DIR");
  if (!source) return std::nullopt;
  fs::path tree = fs::path(source) / "gen";
  if (!fs::exists(tree / "manifest/default.json")) return std::nullopt;
  return tree;
}

// Registers the twelve libraries of an asset root and loads them as
// start-up does.
inline void loadLibraries() {
  ManifestResources::init(kit::Value());
  for (const auto& name : ManifestResources::preloadLibraryNames) kit::AssetLibraries::loadLibrary(name);
}

// Puts every static the shell and its neighbours share back at its start.
inline void resetShellStatics() {
  CachedFrames::stopLoaders();
  CachedFrames::cachedInstance.reset();
  Caching::bitmapData.clear();
  Caching::completeSound.reset();
  Conductor::bpm = 100;
  Conductor::crochet = 600;
  Conductor::stepCrochet = 150;
  Conductor::songPosition = 0;
  Conductor::bpmChangeMap.clear();
  TimingStruct::clearTimings();
  MusicBeatState::currentColor = 0;
  Paths::currentLevel.reset();
  PlayerSettings::reset();
  pxe::PxGraphic::defaultPersist = false;
  DiscordClient::shutdown();
  DiscordClient::clock = nullptr;
  kit::Presence::reset();
}

// A window-less game with save slots in a temporary folder, the shell's
// statics at their start, and the asset root put back afterwards.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { resetShellStatics(); }
  void TearDown() override {
    // Loader threads go before the engine they fill.
    CachedFrames::stopLoaders();
    harness.reset();
    resetShellStatics();
    kit::AssetLibraries::clear();
    kit::Assets::setRoot(previousRoot);
    std::error_code ec;
    if (!fixture.empty()) fs::remove_all(fixture, ec);
  }

  void startGame(pxe::PxStateFactory first = nullptr) {
    harness = std::make_unique<pxe::test::GameHarness>(std::move(first));
  }

  // Uses the generated tree; false (the test then skips) when it is not built.
  bool useGeneratedTree() {
    auto tree = generatedTree();
    if (!tree) return false;
    kit::Assets::setRoot(*tree);
    loadLibraries();
    return true;
  }

  // A fresh asset root of files written by the test.
  void useFixtureTree() {
    std::string pattern = (fs::temp_directory_path() / "shell-XXXXXX").string();
    fixture = ::mkdtemp(pattern.data());
    kit::Assets::setRoot(fixture);
  }
  void write(const std::string& id, const std::string& text) {
    fs::create_directories((fixture / id).parent_path());
    std::ofstream(fixture / id, std::ios::binary) << text;
  }
  // Copies a file of the generated tree into the fixture.
  void copyFromTree(const std::string& id) {
    fs::create_directories((fixture / id).parent_path());
    fs::copy_file(*generatedTree() / id, fixture / id, fs::copy_options::overwrite_existing);
  }

  // Engine updates at the game's 120 per second, one per platform frame.
  void runUpdates(int updates) {
    for (int i = 0; i < updates; ++i) harness->frame(i % 3 == 2 ? 9 : 8);
  }

  // Platform frames of `ms`, with real time for the loader threads between
  // them, until the condition holds (true) or a minute of real time has
  // passed, however busy the machine.
  bool runUntil(const std::function<bool()>& condition, int32_t ms = 16) {
    return support::waitUntil(condition, [&] { harness->frame(ms); }, std::chrono::milliseconds(2));
  }

  kit::test::TempDataFolder slots;
  std::unique_ptr<pxe::test::GameHarness> harness;
  fs::path previousRoot = kit::Assets::root();
  fs::path fixture;
};

#define SKIP_WITHOUT_GENERATED_TREE()                                                  \
  do {                                                                                 \
    if (!useGeneratedTree()) GTEST_SKIP() << "the generated asset tree is not built"; \
  } while (0)

}  // namespace game::test

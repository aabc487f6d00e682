#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "game/chart/ChartFixture.h"
#include "game/chart/Conductor.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "LongOperation.h"
#include "game/lua/ModchartState.h"
#include "game/play/PlayFixture.h"
#include "game/play/PlayState.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/KeyBinds.h"
#include "game/settings/PlayerSettings.h"
#include "platform/app/Application.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/audio/Audio.h"
#include "platform/core/MainThread.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/PxState.h"

namespace game::test {

struct AfterTheSong : pxe::PxState {};

// The generated tree copied to a scratch root, so the song's script and
// picture can be the test's own, and a hidden window for the script to move.
class ScriptedSongFixture : public PlayTest {
 protected:
  void SetUp() override {
    kit::Audio::useManualTime(true);
    PlayTest::SetUp();
    auto tree = generatedTree();
    if (!tree) GTEST_SKIP() << "the generated asset tree is not built";
    std::filesystem::copy(*tree, root.path, std::filesystem::copy_options::recursive);
    kit::Assets::setRoot(root.path);
    for (const char* name : {"songs", "shared", "tutorial", "mirelok", "week1", "week2", "week3", "week4", "week5",
                             "week6", "sm", "default"}) {
      kit::AssetLibraries::setLibraryPath(name, std::string("manifest/") + name + ".json");
      kit::AssetLibraries::loadLibrary(name);
    }
    Paths::setCurrentLevel("week1");
    PlayerSettings::init();
    BrelEngineData::initSave();
    KeyBinds::gamepad = false;
    setSetting("botplay", true);
    setSetting("missSounds", false);
    setSetting("ghost", false);
    ASSERT_TRUE(kit::Application::init({.title = "scripted song", .width = 640, .height = 360, .hidden = true,
                                        .forceSoftware = true}));
    PlayState::returnState = [] { return std::make_shared<AfterTheSong>(); };
  }
  void TearDown() override {
    PlayState::returnState = nullptr;
    if (PlayState::luaModchart) PlayState::luaModchart->die();
    PlayState::luaModchart = nullptr;
    // A script abandoned on a slow build ends before the next test's song.
    waitForAbandonedScripts();
    PlayTest::TearDown();
    kit::runMainThreadTasks();
    kit::Audio::useManualTime(false);
    TimingStruct::clearTimings();
    PlayState::strumLineNotes = PlayState::playerStrums = PlayState::cpuStrums = nullptr;
    PlayState::gf = nullptr;
    PlayState::boyfriend = nullptr;
    PlayState::Stage = nullptr;
    PlayStateChangeables::botPlay = false;
    if (kit::Application::isInitialized()) kit::Application::shutdown();
  }

  void tick(int ms) {
    kit::Audio::advanceTime(ms);
    kit::runMainThreadTasks();
    harness->frame(ms);
  }
  void key(const char* type, int code) {
    kit::KeyboardEvent e(type);
    e.keyCode = code;
    harness->stage->dispatchEvent(e);
  }

  std::shared_ptr<PlayState> open(const std::string& folder) {
    PlayState::SONG = Song::loadFromJson(folder + "-hard", folder);
    PlayState::storyDifficulty = 2;
    auto screen = std::make_shared<PlayState>();
    pxe::PxG::switchState(screen);
    harness->game->step();
    screen->set_visible(false);
    return screen;
  }
  // Frames until the song position reaches `ms`, or the song has ended.
  // Frames until the song position reaches `ms`, or the song has ended; a
  // failure when the play stops on the way (a death, an overlay) or the
  // position is not reached within a bound of frames.
  void runTo(const std::shared_ptr<PlayState>& screen, double ms, int frameMs = 20) {
    const int bound = 1000 + 4 * static_cast<int>(std::max(0.0, ms - Conductor::songPosition) / frameMs);
    for (int i = 0; Conductor::songPosition < ms && !ended(); ++i) {
      const bool stopped = screen->health <= 0 || screen->subState != nullptr;
      if (stopped || i == bound) {
        ADD_FAILURE() << "gave up on the way to song position " << ms << " at " << Conductor::songPosition
                      << (stopped ? ": the player died or an overlay stopped the play" : ": it took too many frames");
        return;
      }
      tick(frameMs);
    }
  }
  static bool ended() { return std::dynamic_pointer_cast<AfterTheSong>(pxe::PxG::state()) != nullptr; }

  double calls(const std::string& hook) const {
    kit::Value all = PlayState::luaModchart->getVar("calls", "");
    return all.get(hook).asFloat(0);
  }
  kit::Value var(const std::string& name) const { return PlayState::luaModchart->getVar(name, ""); }

  ScratchFolder root;
};

}  // namespace game::test

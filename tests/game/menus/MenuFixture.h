#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/chart/Conductor.h"
#include "game/chart/TimingStruct.h"
#include "game/menus/MainMenuState.h"
#include "game/menus/MusicMenu.h"
#include "game/menus/SongLaunch.h"
#include "game/menus/StoryMenuState.h"
#include "game/menus/TitleState.h"
#include "game/menus/WarningState.h"
#include "game/play/PlayState.h"
#include "game/settings/ScreenHarness.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/CachedFrames.h"
#include "game/shell/MusicBeatState.h"
#include "game/shell/Paths.h"
#include "platform/app/Alert.h"
#include "platform/audio/Audio.h"
#include "platform/core/MainThread.h"
#include "platform/input/InputEvent.h"
#include "platform/input/Mouse.h"
#include "pxe/PxG.h"
#include "pxe/addons/transition/PxTransitionableState.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "support/RealTime.h"

namespace game::test {

// What the play screen found in its statics when it was made.
struct PlayRequest {
  std::vector<std::string> playlist;
  bool storyMode = false;
  int32_t week = 0;
  int32_t difficulty = 0;
  std::string song;
  std::string level;
};

// Stands in for the play screen: it records nothing itself and, as a song
// end does, goes back to the main menu on its first update when asked.
struct StandInPlay : MusicBeatState {
  bool backToMenu = false;
  void update(double elapsed) override {
    if (backToMenu) {
      backToMenu = false;
      pxe::PxG::switchState(std::make_shared<MainMenuState>());
    }
    MusicBeatState::update(elapsed);
  }
};

// Every static the menus share, back at its start.
inline void resetMenuStatics() {
  TitleState::initialized = false;
  WarningState::leftState = true;
  MainMenuState::curDifficulty = 2;
  MainMenuState::finishedFunnyMove = MainMenuState::finishedFunnyMove2 = MainMenuState::finishedFunnyMove3 = true;
  if (MusicMenu::Vocals) MusicMenu::Vocals->stop();
  MusicMenu::Vocals = nullptr;
  MusicMenu::currentSong = "none";
  MusicMenu::selectedIndex = 0;
  MusicMenu::belvaneSelected = 0;
  MusicMenu::dobrinSelected = -1;
  StoryMenuState::weekUnlocked.clear();
  SongLaunch::playScreenFactory = nullptr;
  pxe::PxTransitionableState::defaultTransIn = nullptr;
  pxe::PxTransitionableState::defaultTransOut = nullptr;
  PlayState::storyPlaylist.clear();
  PlayState::returnState = nullptr;
  PlayState::startTime = 0;
  pxe::PxG::fixedTimestep = true;
  PlayState::SONG = SongData();
  PlayState::storyWeek = 0;
  PlayState::isStoryMode = false;
  Paths::currentLevel.reset();
  Conductor::songPosition = 0;
  Conductor::bpmChangeMap.clear();
  TimingStruct::clearTimings();
}

// The menus on the generated asset tree in a window-less game, driven one
// engine update at a time; alerts are recorded and the play screen is a
// stand-in that records the statics it was made with.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!h.haveAssets) GTEST_SKIP() << "needs the generated asset tree";
    resetMenuStatics();
    oldAlert = kit::setAlertHandler(
        [this](const std::string& title, const std::string& message) { alerts.push_back(title + ": " + message); });
    SongLaunch::playScreenFactory = [this] {
      plays.push_back({PlayState::storyPlaylist, PlayState::isStoryMode, PlayState::storyWeek,
                       PlayState::storyDifficulty, PlayState::SONG.song(), Paths::currentLevel.value_or("")});
      auto stand = std::make_shared<StandInPlay>();
      stand->backToMenu = playReturnsToMenu;
      return stand;
    };
  }
  void TearDown() override {
    CachedFrames::stopLoaders();
    kit::Audio::useManualTime(false);
    kit::setAlertHandler(oldAlert);
    if (pxe::PxG::sound && pxe::PxG::sound->music) pxe::PxG::sound->music->stop();
    resetMenuStatics();
  }

  template <class S>
  std::shared_ptr<S> current() const {
    return std::dynamic_pointer_cast<S>(pxe::PxG::state());
  }
  // Engine updates (with posted work) until the condition holds; false when
  // it never does. With `sleep` the condition waits on other threads (loaders,
  // videos): each update leaves them a little real time, and the bound is a
  // minute of real time, however busy the machine, not a number of updates.
  bool until(const std::function<bool()>& condition, int maxUpdates = 3000, bool sleep = false) {
    auto step = [this] {
      h.update();
      kit::runMainThreadTasks();
    };
    if (sleep) return support::waitUntil(condition, step);
    for (int i = 0; i < maxUpdates; ++i) {
      if (condition()) return true;
      step();
    }
    return condition();
  }
  template <class S>
  std::shared_ptr<S> waitFor(int maxUpdates = 3000) {
    until([this] { return current<S>() != nullptr; }, maxUpdates);
    return current<S>();
  }
  void seconds(double s) { h.updates(static_cast<int>(s * 120 + 0.5)); }
  void tap(int key) { h.tap(key); }
  // A left click at a point of the window.
  void click(double x, double y) {
    kit::Mouse::setPosition(x, y);
    for (const char* type : {kit::MouseEvent::MOUSE_MOVE, kit::MouseEvent::MOUSE_DOWN}) {
      kit::MouseEvent e(type);
      e.stageX = x;
      e.stageY = y;
      h.input.stage->dispatchEvent(e);
    }
    h.update();
    kit::MouseEvent up(kit::MouseEvent::MOUSE_UP);
    up.stageX = x;
    up.stageY = y;
    h.input.stage->dispatchEvent(up);
  }
  std::string saved(const std::string& key) const {
    kit::Value v = SaveSlotData::get(key);
    return v.isNull() ? "null" : v.asString();
  }

  ScreenHarness h;
  std::vector<std::string> alerts;
  std::vector<PlayRequest> plays;
  bool playReturnsToMenu = false;
  kit::AlertHandler oldAlert;
};

}  // namespace game::test

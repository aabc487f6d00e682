#include "game/menus/SongLaunch.h"

#include "game/menus/StoryMenuState.h"

#include "game/chart/Song.h"
#include "game/menus/MainMenuState.h"
#include "game/play/PlayState.h"
#include "game/shell/LoadingState.h"
#include "platform/app/Alert.h"
#include "platform/core/Log.h"
#include "pxe/PxG.h"
#include "pxe/PxState.h"

namespace game {

bool SongLaunch::prepare(const std::vector<std::string>& playlist, int difficulty, bool storyMode,
                         const std::string& chartName, const std::string& folder) {
  PlayState::storyPlaylist = playlist;
  PlayState::storyDifficulty = difficulty;
  PlayState::isStoryMode = storyMode;
  // These charts are the game's own JSON, never a StepMania folder's: a
  // StepMania song played before must not lend them its folder (its script,
  // its music).
  PlayState::isSM = false;
  PlayState::songMultiplier = 1;
  PlayState::sicks = PlayState::bads = PlayState::shits = PlayState::goods = 0;
  PlayState::campaignMisses = 0;
  PlayState::campaignScore = 0;
  std::string error;
  SongData song = Song::loadFromJson(chartName, folder, &error);
  if (!song) {
    // Starting a song without notes would look like a frozen game: say so
    // and leave the screen usable.
    PlayState::SONG = SongData();
    kit::alert("Song loading", std::string(LOAD_FAILED) + (error.empty() ? "" : "\n" + error));
    return false;
  }
  PlayState::SONG = Song::conversionChecks(song);
  return true;
}

std::shared_ptr<pxe::PxState> SongLaunch::newPlayState() {
  if (playScreenFactory) return playScreenFactory();
  return std::make_shared<PlayState>();
}

void SongLaunch::switchToPlayState() {
  auto screen = newPlayState();
  if (!screen) {
    // Nothing to play on: say so and give the player a fresh menu rather
    // than one that waits for a song that never starts.
    kit::logError("The play screen is not available");
    kit::alert("Song loading", "The play screen is not available.");
    pxe::PxG::switchState(std::make_shared<MainMenuState>());
    return;
  }
  // The end of a song comes back to the menus, and the end of a week opens
  // the next one in the story menu.
  PlayState::returnState = [] { return std::make_shared<MainMenuState>(); };
  PlayState::unlockNextWeek = [](int32_t week) { StoryMenuState::unlockNextWeek(week); };
  LoadingState::loadAndSwitchState(screen, true);
}

}  // namespace game

/*
 * Carries the play screen from a finished song to whatever comes next. endSong drives it: it shuts
 * down input, video and the modchart, stores the replay and score, then branches into offset
 * testing, single songs or story mode. Story mode drops the finished song from storyPlaylist and
 * loads the next chart into SONG before a cutscene or a new PlayState takes over. Once the list is
 * empty, the results, an ending cutscene or the main menu follows and the week score is kept. The
 * score is written early because the branches return at different points and SONG may be replaced.
 */
#include "game/chart/Highscore.h"
#include "game/chart/Ratings.h"
#include "game/chart/Replay.h"
#include "game/chart/Song.h"
#include "game/lua/ModchartState.h"
#include "game/play/PlayState.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/CoolUtil.h"
#include "game/shell/GlobalVideo.h"
#include "game/shell/LoadingState.h"
#include "game/shell/Main.h"
#include "game/shell/DiscordClient.h"
#include "game/shell/WebmHandler.h"
#include "game/settings/OptionsMenu.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "pxe/PxCamera.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRandom.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/PxState.h"
#include "pxe/addons/transition/PxTransitionableState.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/util/PxSave.h"
#include "pxe/util/PxTimer.h"

namespace game {

// The end of a song: input and video torn down, the replay written, the
// score kept, and the way on to the next song, the results or the menu.

namespace {

// Changes the save data without flushing it, and does nothing when no save exists.
void setFlag(const std::string& key, bool value) {
  if (pxe::PxG::save) pxe::PxG::save->data.set(key, kit::Value(value));
}

void stopSound(const std::shared_ptr<pxe::PxSound>& sound) {
  if (sound) sound->stop();
}

// Null when there is no sound front end or no music, so callers test the result or pass it to
// stopSound, which accepts null.
std::shared_ptr<pxe::PxSound> songMusic() { return pxe::PxG::sound ? pxe::PxG::sound->music : nullptr; }

// The name the high scores are kept under.
std::string highscoreName(const std::string& song) {
  std::string name = song;
  // Spaces become dashes before the comparisons, so the special cases must be spelled with dashes:
  // "Quarry Clash" turns into "Quarry-Clash" and then "Quarryclash".
  for (char& c : name)
    if (c == ' ') c = '-';
  if (name == "Quarry-Clash")
    name = "Quarryclash";
  else if (name == "Lumen-Fair")
    name = "Lumen";
  return name;
}

// Difficulty 1 and unknown values give an empty suffix, which makes endSong ask for the plain song
// name.
std::string difficultySuffix(int32_t difficulty) {
  switch (difficulty) {
    case 0: return "-easy";
    case 2: return "-hard";
    case 3: return "-hell";
    default: return "";
  }
}

// The song-unlock flags a finished story song sets.
void setUnlockFlags(const std::string& song, bool reriMode) {
  // These unlocks build on each other: calvorne counts only once drellwinter's flag is set, and
  // ostrand only once both are. Names are compared case-sensitively.
  if (song == "drellwinter") {
    setFlag("drellwinterUnlocked", true);
  } else if (song == "calvorne") {
    if (SaveSlotData::readBool("drellwinterUnlocked")) setFlag("calvorneUnlocked", true);
  } else if (song == "ostrand") {
    if (SaveSlotData::readBool("calvorneUnlocked") && SaveSlotData::readBool("drellwinterUnlocked")) {
      setFlag("ostrandUnlocked", true);
      setFlag("week2", true);
    }
  }
  // Shares no song with the chain above, so one call takes a branch in at most one of them. Here
  // morquell depends on tesvanil's flag.
  if (song == "tesvanil") {
    setFlag("tesvanilUnlocked", true);
  } else if (song == "morquell") {
    if (SaveSlotData::readBool("tesvanilUnlocked")) setFlag("morquellUnlocked", true);
  } else if (song == "peltrisk") {
    setFlag("peltriskUnlocked", true);
    setFlag("swordLight", true);
  } else if (song == "yorvane") {
    setFlag("yorvaneUnlocked", true);
    setFlag("swordUnlocked", false);
    if (reriMode) setFlag("reriBeaten", true);
  }
}

}  // namespace

// A returnState callback wins over the registry, and its result is returned as it is. The cast
// gives null both for an unknown class and for one that is not a state, so callers must test
// before switching.
std::shared_ptr<pxe::PxState> PlayState::mainMenuState() const {
  if (returnState) return returnState();
  auto menu = std::dynamic_pointer_cast<pxe::PxState>(kit::ClassRegistry::create("game.menus.MainMenuState"));
  if (!menu) kit::logWarning("The main menu is not available; the finished song stays on screen.");
  return menu;
}

// Input and sound are shut down first, then the switch is requested, and clean() comes last. The
// menu exits in endSong keep the same order.
void PlayState::leaveForMainMenu() {
  paused = true;
  canPause = false;
  removeKeyListeners();
  stopSound(songMusic());
  stopSound(vocals);
  if (auto menu = mainMenuState()) pxe::PxG::switchState(menu);
  clean();
}

// False tells the caller to take another way out. On true the results lie over this screen, so the
// caller must not clean it up.
bool PlayState::openResults() {
  auto results = std::dynamic_pointer_cast<pxe::PxSubState>(kit::ClassRegistry::create(resultsScreenClass));
  if (!results) {
    kit::logWarning("The results screen is not available; going to the main menu.");
    return false;
  }
  openSubState(results);
  // The callback captures nothing, so inResults is a static member and not tied to this screen
  // object. It turns true one second after the results open.
  std::make_shared<pxe::PxTimer>()->start(1, [](pxe::PxTimer&) { inResults = true; });
  return true;
}

// tweenFirst only decides whether the HUD fade starts before or after the cover is added. The fade
// lasts 0.001 seconds, so the HUD goes almost at once either way.
void PlayState::showBlackCover(bool tweenFirst) {
  auto fadeHud = [this] {
    if (camHUD) pxe::PxTween::tween(camHUD, {{"alpha", 0}}, 0.001, {.ease = pxe::PxEase::linear});
  };
  if (tweenFirst) fadeHud();
  blackBox = std::make_shared<pxe::PxSprite>(0, 0);
  // Nine screens wide and high leaves a margin when the camera is zoomed out: at zoom 0.3 the view
  // spans about 3.3 screens.
  blackBox->makeSolid(pxe::PxG::width * 9, pxe::PxG::height * 9, 0xFF000000);
  blackBox->screenCenter();
  add(blackBox);
  if (!tweenFirst) fadeHud();
}

void PlayState::endSong() {
  endingSong = true;
  removeKeyListeners();

  if (useVideo) {
    if (auto webm = GlobalVideo::getWebm()) webm->stop();
    removeVideoFocusListeners();
    if (videoSprite) remove(videoSprite);
  }

  // With loadRep set, the three settings return to fixed values and no replay is written; the two
  // branches exclude each other.
  if (loadRep) {
    PlayStateChangeables::scrollSpeed = 1;
    PlayStateChangeables::botPlay = false;
    PlayStateChangeables::useDownscroll = false;
  } else if (rep) {
    // A replay that cannot be written is reported by the writer; the score,
    // the unlocks and the way on do not depend on it.
    if (!rep->SaveReplay(saveNotes, saveJudge, replayAna, {SONG, isSM, pathToSm, storyDifficulty}))
      kit::logWarning("The replay of this song was not saved; the score is kept.");
  }

  // Lowers the running cap only, not the saved setting: a stored 300 runs at 290 from here, while
  // 240 or a value that is not a number changes nothing.
  if (kit::Value cap = SaveSlotData::get("fpsCap"); cap.isNumber() && cap.asFloat() > 290) Main::setFPSCap(290);

  if (luaModchart) {
    luaModchart->die();
    luaModchart = nullptr;
  }

  canPause = false;
  if (auto m = songMusic()) m->set_volume(0);
  if (vocals) vocals->set_volume(0);
  stopSound(songMusic());
  stopSound(vocals);

  // Runs for each mode, and while SONG still holds the finished chart; the story branch below
  // overwrites it.
  if (SONG.validScore()) {
    const std::string name = highscoreName(SONG.song());
    Highscore::saveScore(name, songScore, storyDifficulty);
    Highscore::saveCombo(name, Ratings::GenerateLetterRank(accuracy, tally()), storyDifficulty);
  }

  if (offsetTesting) {
    offsetTesting = false;
    LoadingState::loadAndSwitchState(std::make_shared<OptionsMenu>(), false);
    clean();
    if (pxe::PxG::save) pxe::PxG::save->data.set("offset", kit::Value(offsetTest));
    return;
  }

  if (!isStoryMode) {
    paused = true;
    stopSound(songMusic());
    stopSound(vocals);
    // An opened results screen returns before clean(), since this state must stay alive beneath
    // it.
    if (SaveSlotData::readBool("scoreScreen") && openResults()) return;
    if (auto menu = mainMenuState()) pxe::PxG::switchState(menu);
    clean();
    return;
  }

  campaignScore += songScore;
  campaignMisses += misses;
  campaignSicks += sicks;
  campaignGoods += goods;
  campaignBads += bads;
  campaignShits += shits;
  // The finished song is at the front, so erasing it makes the next one the front. The check is
  // needed because erasing from an empty list is undefined.
  if (!storyPlaylist.empty()) storyPlaylist.erase(storyPlaylist.begin());
  setUnlockFlags(curSong, isReriMode);

  const std::string finished = CoolUtil::lowerCase(curSong);
  if (!storyPlaylist.empty()) {
    prevCamFollow = camFollow;
    sicks = bads = shits = goods = 0;
    // A reference into storyPlaylist, so the list must stay untouched until the error message
    // below has used it.
    const std::string& next = storyPlaylist.front();
    std::string error;
    // At difficulty 2, a next song "Calvorne" is requested as "calvorne-hard", with the unchanged
    // "Calvorne" as the second argument.
    SONG = Song::conversionChecks(
        Song::loadFromJson(CoolUtil::lowerCase(next) + difficultySuffix(storyDifficulty), next, &error));
    stopSound(songMusic());
    if (!SONG) {
      // A week whose next chart cannot be read ends here, with what it won.
      kit::logError("The next song of the week, " + kit::logQuote(next) + ", cannot be read (" + kit::logQuote(error) +
                    "); back to the menu.");
      paused = true;
      if (auto menu = mainMenuState()) pxe::PxG::switchState(menu);
      clean();
      return;
    }
    // The choice goes by the song just finished, not the next one: drellwinter leads to cut2 and
    // calvorne to cut3. Other songs wait one second and start a new PlayState, which takes no
    // arguments, so SONG must be loaded by now.
    if (finished == "drellwinter") {
      showBlackCover();
      playCutscene("cut2");
    } else if (finished == "ostrand") {
      showBlackCover();
      playEndCutscene("cut4");
    } else if (finished == "calvorne") {
      showBlackCover();
      playCutscene("cut3");
    } else {
      std::make_shared<pxe::PxTimer>()->start(
          1, [](pxe::PxTimer&) { LoadingState::loadAndSwitchState(std::make_shared<PlayState>(), true); });
    }
    return;
  }

  transIn = pxe::PxTransitionableState::defaultTransIn;
  transOut = pxe::PxTransitionableState::defaultTransOut;
  paused = true;
  stopSound(songMusic());
  stopSound(vocals);
  // The branch is empty because openResults has already done the work inside the condition. Unlike
  // the single-song path it does not return, so the week score below is still stored.
  if (SaveSlotData::readBool("scoreScreen") && openResults()) {
  } else if (curSong == "ostrand") {
    showBlackCover(true);
    playEndCutscene("cut4");
  } else {
    if (auto menu = mainMenuState()) pxe::PxG::switchState(menu);
    clean();
  }
  if (SONG.validScore()) {
    // The scoreboard's week medal needs a login, which this game never has.
    if (OnlineScores::isLoggedIn) kit::logInfo("The week medal is not sent: there is no scoreboard client.");
    Highscore::saveWeekScore(storyWeek, campaignScore, storyDifficulty);
  }
  // When the callback is set, nothing is flushed here; the flush belongs to the other branch.
  if (unlockNextWeek)
    unlockNextWeek(storyWeek);
  else if (pxe::PxG::save)
    pxe::PxG::save->flush();
}

}  // namespace game

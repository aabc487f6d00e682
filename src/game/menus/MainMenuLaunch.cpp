// Starting single songs and story weeks from the main menu.
#include "game/chart/Highscore.h"
#include "game/menus/MainMenuState.h"
#include "game/menus/MusicMenu.h"
#include "game/menus/SongLaunch.h"
#include "game/play/PlayState.h"
#include "game/shell/MP4Handler.h"
#include "game/shell/Paths.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/util/PxTimer.h"

namespace game {

namespace {

// The last frame of the screen-burn before the week starts, and the frame
// whose sound marks the burn reaching the middle of the screen.
constexpr int CLINK_FRAME = 10;
constexpr int LAUNCH_FRAME = 43;

std::string dashed(std::string name) {
  for (char& c : name)
    if (c == ' ') c = '-';
  return name;
}

// Through the sound service, which owns the sound while it plays.
void playOnce(const std::string& id) {
  if (pxe::PxG::sound) pxe::PxG::sound->play(id);
}

// The music player's vocals play on across screens; a song of its own must
// not have them over it.
void stopPlayerVocals() {
  if (MusicMenu::Vocals && MusicMenu::Vocals->playing()) {
    MusicMenu::Vocals->stop();
    MusicMenu::Vocals = nullptr;
  }
}

}  // namespace

bool MainMenuState::playFreeplay(int week) {
  auto table = weekData();
  if (week < 0 || week >= static_cast<int>(table.size())) return false;
  curWeek = week;
  stopspamming = true;
  stopPlayerVocals();
  const std::string first = table[week].front();
  if (!SongLaunch::prepare(table[week], curDifficulty, false, Highscore::formatSong(dashed(first), curDifficulty),
                           first)) {
    stopspamming = false;
    return false;
  }
  PlayState::storyWeek = curWeek;
  std::make_shared<pxe::PxTimer>()->start(1, [](pxe::PxTimer&) { SongLaunch::switchToPlayState(); });
  return true;
}

bool MainMenuState::playStory(int week) {
  stopspamming = true;
  if (pxe::PxG::sound) pxe::PxG::sound->play(Paths::sound("confirmMenu"));
  std::vector<std::string> playlist = storyPlaylist(week);
  if (playlist.empty()) playlist = PlayState::storyPlaylist;
  stopPlayerVocals();
  const std::string first = playlist.empty() ? std::string() : playlist.front();
  if (!SongLaunch::prepare(playlist, curDifficulty, true, Highscore::formatSong(first, curDifficulty), first)) {
    stopspamming = false;
    return false;
  }
  PlayState::storyWeek = curWeek;

  if (!members || std::find(members->begin(), members->end(), trans) == members->end()) add(trans);
  trans->animation->play("Close");
  trans->set_alpha(1);
  playOnce(Paths::sound("swipe", "clown"));
  watchTransition(week);
  return true;
}

// Polls the screen-burn every 0.01 s. A frame longer than one picture can
// carry the animation past the frames the menu waits for, so each is taken
// as reached the first time the animation is at or beyond it (or done).
void MainMenuState::watchTransition(int week) {
  auto clinked = std::make_shared<bool>(false);
  auto self = weakSelf();
  std::make_shared<pxe::PxTimer>()->start(0.01, [self, week, clinked](pxe::PxTimer& timer) {
    auto menu = self.lock();
    if (!menu) return;
    auto& animation = *menu->trans->animation;
    const int frame = animation.frameIndex();
    const bool done = animation.name() == std::optional<std::string>("Close") && animation.finished();
    if (!*clinked && (frame >= CLINK_FRAME || done)) {
      *clinked = true;
      if (auto music = pxe::PxG::sound ? pxe::PxG::sound->music : nullptr) music->set_volume(1);
      playOnce(Paths::sound("clink", "clown"));
    }
    if (frame < LAUNCH_FRAME && !done) {
      timer.reset(0.01);
      return;
    }
    if (animation.curAnim()) animation.curAnim()->pause();
    if (week == 1)
      menu->startCutscene();
    else
      SongLaunch::switchToPlayState();
  });
}

void MainMenuState::startCutscene() {
  inCutscene = true;
  if (pxe::PxG::sound && pxe::PxG::sound->music) pxe::PxG::sound->music->stop();
  blackBox = std::make_shared<pxe::PxSprite>();
  blackBox->makeSolid(pxe::PxG::width * 9, pxe::PxG::height * 9, 0xFF000000);
  blackBox->screenCenter();
  add(blackBox);
  cutscene = MP4Handler::create();
  // A video that cannot play finishes at once, so the week still starts.
  cutscene->finishCallback = [] { SongLaunch::switchToPlayState(); };
  cutscene->playVideo(Paths::video("cut1"), false);
}

}  // namespace game

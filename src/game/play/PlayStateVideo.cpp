/*
 * Runs a video as a cutscene or as moving scenery under the characters. playCutscene and
 * playEndCutscene both set `inCutscene`, keep the player in `video` and install the finish
 * callback before playback, and that callback decides which screen comes next. backgroundVideo
 * instead works through the shared GlobalVideo handler, shows its picture in `videoSprite` and
 * ties the screen to the focus signals, which removeVideoFocusListeners undoes.
 */
#include "game/play/Character.h"
#include "game/play/PlayState.h"
#include "game/shell/GlobalVideo.h"
#include "game/shell/LoadingState.h"
#include "game/shell/MP4Handler.h"
#include "game/shell/Paths.h"
#include "game/shell/WebmHandler.h"
#include "platform/core/Log.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRandom.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"

namespace game {

// Videos over a finished song and behind a running one.

namespace {

std::string cutsceneFile(const std::string& name) { return Paths::video(name); }

}  // namespace

void PlayState::playCutscene(const std::string& name, bool atEndOfSong) {
  if (atEndOfSong) {
    playEndCutscene(name);
    return;
  }
  inCutscene = true;
  video = MP4Handler::create();
  // The song end has already put the next song's chart in SONG. A missing
  // or broken video ends at once through the same callback.
  video->finishCallback = [] { LoadingState::loadAndSwitchState(std::make_shared<PlayState>(), false); };
  video->playVideo(cutsceneFile(name), false);
}

void PlayState::playEndCutscene(const std::string& name) {
  inCutscene = true;
  video = MP4Handler::create();
  // The callback holds the screen weakly: a strong pointer stored in it would keep the screen
  // alive for as long as the callback exists.
  std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
  video->finishCallback = [self] {
    auto screen = self.lock();
    if (!screen) return;
    // `screen` is a locked pointer, so the object outlives the switch and clean() still runs on a
    // live screen.
    if (auto menu = screen->mainMenuState()) pxe::PxG::switchState(menu);
    screen->clean();
  };
  video->playVideo(cutsceneFile(name), false);
}

// Takes back the two add calls of backgroundVideo with the same object and method pairs. The
// signals belong to PxG and not to the screen, so the listeners have to go before the screen does.
void PlayState::removeVideoFocusListeners() {
  if (!pxe::PxG::signals) return;
  pxe::PxG::signals->focusLost.remove(this, &PlayState::focusOut);
  pxe::PxG::signals->focusGained.remove(this, &PlayState::focusIn);
}

void PlayState::backgroundVideo(const std::string& source) {
  useVideo = true;
  if (pxe::PxG::signals) {
    pxe::PxG::signals->focusLost.add(this, &PlayState::focusOut);
    pxe::PxG::signals->focusGained.add(this, &PlayState::focusIn);
  }

  webmHandler = std::make_shared<WebmHandler>();
  webmHandler->source("assets/videos/daWeirdVid/dontDelete.webm");
  webmHandler->makePlayer();
  GlobalVideo::setWebm(webmHandler);

  auto webm = GlobalVideo::getWebm();
  webm->source(source);
  webm->clearPause();
  webm->updatePlayer();
  webm->show();
  webm->restart();

  videoSprite = std::make_shared<pxe::PxSprite>(-470, -30);
  if (auto picture = webm->bitmap()) {
    videoSprite->loadGraphic(picture);
    // The cast drops the fraction: a picture 641 wide is shown 769 wide, not 769.2.
    videoSprite->setGraphicSize(static_cast<int>(videoSprite->width() * 1.2));
  } else {
    kit::logWarning("The background video shows nothing yet: " + kit::logQuote(source));
  }

  // The video goes under the three characters in the draw order.
  remove(gf);
  remove(boyfriend);
  remove(dad);
  add(videoSprite);
  if (gf) add(gf);
  if (boyfriend) add(boyfriend);
  if (dad && (dad->curCharacter == "mirelok" || dad->curCharacter == "mirelokH")) dad->addOtherFrames();
  if (dad) add(dad);

  // A video requested before the song starts is held paused.
  if (songStarted)
    webmHandler->resume();
  else
    webmHandler->pause();
}

}  // namespace game

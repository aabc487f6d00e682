/*
 * Plays a death through to a restart or an exit. The constructor builds the body, the hidden
 * question and the camera's target and starts the fall; update then reads the keys before it looks
 * at how far the fall has come. Three flags carry the state between calls: checktext says the
 * question has been put, startVibin lets beatHit loop the body, and isEnding marks that
 * endBullshit has taken over.
 */
#include "game/menus/GameOverSubstate.h"

#include "game/chart/Conductor.h"
#include "game/menus/OverlayKit.h"
#include "game/play/Character.h"
#include "game/play/PlayState.h"
#include "game/settings/Controls.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/LoadingState.h"
#include "game/shell/Paths.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/math/PxPoint.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/util/PxTimer.h"

namespace game {

KIT_BIND(GameOverSubstate, MusicBeatSubstate, "game.menus.GameOverSubstate") {
  b.field("checktext", &GameOverSubstate::checktext);
  b.field("startVibin", &GameOverSubstate::startVibin);
  b.field("isEnding", &GameOverSubstate::isEnding);
  b.method("endBullshit", &GameOverSubstate::endBullshit);
}

namespace {

using pxe::PxG;

using overlay::fires;

// Null without a sound front end or without music, so callers test the result.
std::shared_ptr<pxe::PxSound> music() { return PxG::sound ? PxG::sound->music : nullptr; }

void fadeWarning(const std::shared_ptr<pxe::PxText>& warning, double to) {
  pxe::PxTween::tween(warning, {{"alpha", to}}, 0.5, {.ease = pxe::PxEase::circOut});
}

}  // namespace

GameOverSubstate::GameOverSubstate(double x, double y) {
  const bool second = PlayState::boyfriend && PlayState::boyfriend->curCharacter == "mirelokplayer";
  const std::string character = second ? "bf-dead2" : "bf-dead";
  Conductor::songPosition = 0;

  // The veil is added before the body so that it is drawn behind it.
  if (second) {
    blackBox = std::make_shared<pxe::PxSprite>();
    blackBox->makeSolid(PxG::width * 5, PxG::height * 5, 0xFFFFFFFF);
    blackBox->screenCenter();
    blackBox->set_alpha(0.1);
    add(blackBox);
  }

  bf = std::make_shared<Boyfriend>(x, y, character);
  add(bf);

  warning = std::make_shared<pxe::PxText>(bf->x() - 700, bf->y() + 650, 0,
                                          "Do you want disable up/downscroll changes? ENTER/ESC ", 80);
  warning->setFormat(Paths::font("impact.ttf"), 80, 0xFFFFFFFF, "center");
  warning->set_alpha(0);
  add(warning);

  auto mid = bf->getGraphicMidpoint();
  // The pan's target is set off from the body's midpoint: a midpoint of (1000, 700) gives (770,
  // 560), or (-100, 30) for the second character.
  camFollow = std::make_shared<pxe::PxObject>(mid->x() - (second ? 1100 : 230), mid->y() - (second ? 670 : 140), 1, 1);
  if (PxG::sound) PxG::sound->play(Paths::sound(second ? "Mirk_Deathsond" : "BF_Deathsound", "mirelok"));
  add(camFollow);

  Conductor::changeBPM(10);
  // Without a target the view stays at the origin until update starts the pan.
  if (auto cam = PxG::camera) {
    cam->scroll->set(0, 0);
    cam->target = nullptr;
  }
  bf->playAnim("firstDeath");
}

GameOverSubstate::~GameOverSubstate() = default;

void GameOverSubstate::update(double elapsed) {
  MusicBeatSubstate::update(elapsed);

  auto c = controls();
  const bool accept = c && fires(c->_accept);
  const bool back = c && fires(c->_back);
  const bool asks = PlayState::dad && PlayState::dad->curCharacter == "mirelokH";
  // The saved flag keeps later deaths from asking again. The branches exclude each other, so the
  // press that brings up the question cannot also answer it; that takes a later update.
  if (accept && !checktext && !SaveSlotData::readBool("schrollwarnin") && asks) {
    checktext = true;
    SaveSlotData::set("schrollwarnin", true);
    if (PxG::sound) PxG::sound->play(Paths::sound("confirmMenu", "preload"));
    fadeWarning(warning, 1);
  } else if (accept && checktext) {
    endBullshit();
    fadeWarning(warning, 0);
    SaveSlotData::set("disablescrolldirectionchanges", true);
  } else if (back && checktext) {
    SaveSlotData::set("disablescrolldirectionchanges", false);
    endBullshit();
    fadeWarning(warning, 0);
  } else if (accept) {
    endBullshit();
  }

  if (SaveSlotData::readBool("InstantRespawn")) LoadingState::loadAndSwitchState(std::make_shared<PlayState>());

  // Once the question is up, back means no and restarts the song, so it leaves for the menu only
  // before that.
  if (back && !checktext) {
    if (auto m = music()) m->stop();
    overlay::switchToMainMenu();
    PlayState::loadRep = false;
  }

  const auto& anim = bf->animation ? bf->animation->curAnim() : nullptr;
  // The pan starts on the twelfth frame of the fall itself.
  if (anim && anim->name == "firstDeath" && anim->curFrame() == 12 && PxG::camera)
    PxG::camera->follow(camFollow, pxe::PxCameraFollowStyle::LOCKON, 0.01);
  if (anim && anim->name == "firstDeath" && anim->finished) {
    if (PxG::sound) PxG::sound->playMusic(Paths::music("gameOver", "mirelok"));
    startVibin = true;
  }
  if (auto m = music(); m && m->playing()) Conductor::songPosition = m->time();
}

void GameOverSubstate::beatHit() {
  MusicBeatSubstate::beatHit();
  // Without the isEnding test the next beat would replace the confirm animation with the loop.
  if (startVibin && !isEnding) bf->playAnim("deathLoop", true);
}

void GameOverSubstate::endBullshit() {
  // Accept can be pressed again while the timer and the fade run; a second call must not start
  // another timer.
  if (isEnding) return;
  PlayState::startTime = 0;
  isEnding = true;
  bf->playAnim("deathConfirm", true);
  if (auto m = music()) m->stop();
  if (PxG::sound) PxG::sound->play(Paths::music("gameOverEnd", "mirelok"));
  // The new play state is requested about 3.5 seconds after the confirm: 1.5 of waiting, then 2 of
  // fading. Neither callback captures this overlay, so they do not depend on its lifetime.
  std::make_shared<pxe::PxTimer>()->start(1.5, [](pxe::PxTimer&) {
    if (!PxG::camera) return;
    PxG::camera->fade(0xFF000000, 2, false,
                      [] { LoadingState::loadAndSwitchState(std::make_shared<PlayState>()); });
  });
}

}  // namespace game

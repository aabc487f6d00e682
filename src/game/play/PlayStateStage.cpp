/*
 * Assembles the stage around the characters and leads into the countdown. layerStage creates Stage
 * and adds scenery and characters from back to front; placeCharacters then shifts them by
 * opponent, player and stage name. addStageExtras and addHudExtras add pieces that the step
 * effects later animate or fade. These steps read Stage, so layerStage has to come first, and the
 * characters must exist before it. startIntro ends in startCountdown through timers that hold the
 * screen weakly, with startOstrandTransition as a detour for one song.
 */
#include "game/play/PlayState.h"

#include "game/play/Character.h"
#include "game/play/HealthIcon.h"
#include "game/play/Stage.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/CoolUtil.h"
#include "game/shell/Paths.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/math/PxRandom.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/ui/PxBar.h"
#include "pxe/util/PxTimer.h"

// Song- and stage-specific set-up: where the characters stand between the
// stage's layers, the scenery pieces the play screen owns, and the song
// intros that start the countdown.

namespace game {

namespace {

// Wraps one camera in a list for set_cameras, so the sprite is drawn by that camera alone.
pxe::PxCameraListPtr only(const std::shared_ptr<pxe::PxCamera>& camera) {
  return std::make_shared<pxe::PxCameraList>(pxe::PxCameraList{camera});
}

bool antialiasing() { return SaveSlotData::readBool("antialiasing"); }

void shrinkTo93Percent(pxe::PxSprite& sprite) {
  sprite.setGraphicSize(static_cast<int>(0.93 * sprite.width()));
  sprite.scrollFactor->set(0.95, 0.95);
}

// Loads the frames only; the caller defines the animations and adds the sprite to the screen.
std::shared_ptr<pxe::PxSprite> sparrowSprite(double x, double y, const std::string& key) {
  auto sprite = std::make_shared<pxe::PxSprite>(x, y);
  sprite->set_frames(Paths::getSparrowAtlas(key, "mirelok"));
  return sprite;
}

}  // namespace

void PlayState::layerStage() {
  // The reduced stage returns before anything is added, so neither scenery nor characters are put
  // on the screen here.
  if (PlayStateChangeables::Optimize) {
    Stage = std::make_shared<game::Stage>("stage");
    return;
  }
  Stage = std::make_shared<game::Stage>(SONG.stage());
  // Added before the characters, so these pieces lie behind them.
  for (const auto& sprite : Stage->toAdd) add(sprite);

  const std::string opponent = dad->curCharacter;
  // The spiked opponents' spikes come in hidden; the step effects show them.
  auto addHidden = [this](const std::shared_ptr<pxe::PxSprite>& sprite) {
    if (!sprite) return;
    sprite->set_alpha(0);
    add(sprite);
  };
  // Creates blac, the invisible cover that stageStepEffects fades in at step 2687 of reri.
  // Opponents that do not call this leave blac unset here.
  auto addBlackCube = [this] {
    blac = std::make_shared<pxe::PxSprite>(0, 0, Paths::image("ostrand/BIGBLACKCUBE", "mirelok"));
    blac->set_antialiasing(antialiasing());
    blac->scrollFactor->set(0.95, 0.95);
    blac->set_active(false);
    blac->scale->set(5, 5);
    blac->set_alpha(0);
    add(blac);
  };

  // Each index first adds its character, gf, dad or boyfriend, and then the pieces lying in front
  // of that character. The list needs at least three entries, or the later characters are not
  // added.
  for (size_t layer = 0; layer < Stage->layInFront.size(); ++layer) {
    const auto& inFront = Stage->layInFront[layer];
    switch (layer) {
      case 0:
        add(gf);
        shrinkTo93Percent(*gf);
        break;
      case 1:
        if (opponent == "mirelok" || opponent == "mirelokH") {
          dad->addOtherFrames();
        } else if (opponent == "mevk") {
          // For mevk the cover and two spikes go in before dad, so he stays visible in front of
          // the cover. The other two spikes follow after the player's layer.
          addBlackCube();
          addHidden(dad->spikes4);
          addHidden(dad->spikes3);
        } else if (opponent == "hellmirk") {
          addHidden(dad->spikes4);
          addHidden(dad->spikes3);
        }
        add(dad);
        dad->scrollFactor->set(0.95, 0.95);
        break;
      case 2:
        add(boyfriend);
        // Only registers the picture with the bitmap front end; no sprite is made from it here.
        pxe::PxG::bitmap->add(Paths::image("bf_death", "mirelok"));
        shrinkTo93Percent(*boyfriend);
        break;
    }
    for (const auto& sprite : inFront) add(sprite);
    // What follows is added after the player's layer, and so lies in front of all three
    // characters.
    if (layer != 2) continue;
    if (Stage->curStage == "ostrand" && Stage->pipes) add(Stage->pipes);
    if (opponent == "mevk") {
      addHidden(dad->spikes1);
      addHidden(dad->spikes2);
    } else if (opponent == "hellmirk") {
      // For hellmirk the cover comes after the characters and hides them when it fades in, the
      // reverse of the mevk order.
      addBlackCube();
      addHidden(dad->spikes1);
      addHidden(dad->spikes2);
    }
  }
}

// move shifts from the current position, while setPosition overwrites it. Because of the shifts
// this must run once per set of characters: a second call would push mirelok another 440 pixels
// left.
void PlayState::placeCharacters() {
  auto move = [](pxe::PxSprite& s, double dx, double dy) {
    s.set_x(s.x() + dx);
    s.set_y(s.y() + dy);
  };
  const std::string opponent = dad->curCharacter;
  if (opponent == "mirelok") {
    move(*dad, -440, -60);
  } else if (opponent == "vorpexnew") {
    // Replaces the 0.95 factor that layerStage gives dad, so this has to run after it.
    dad->scrollFactor->set(1, 1);
    move(*dad, -440, -60);
  } else if (opponent == "mirelokH") {
    move(*dad, -610, -985);
  } else if (opponent == "mevk") {
    dad->setPosition(-500, 340);
  } else if (opponent == "hellmirk") {
    dad->setPosition(-500, 70);
  } else if (opponent == "pallowin_mirk") {
    move(*dad, 210, 0);
  } else if (opponent == "gf") {
    // Copies gf's position as it is now. If the stage block below moves gf, dad does not follow.
    dad->setPosition(gf->x(), gf->y());
  }

  if (boyfriend->curCharacter == "mirelokplayer") {
    move(*boyfriend, -165, -425);
    boyfriend->scale->set(1, 1);
    boyfriend->scrollFactor->set(1, 1);
  }

  // Stage adjustments come on top of the opponent's. A mirelok on calvorne moves by -440 - 290 =
  // -730 across and -60 - 40 = -100 down, whereas drellwinter sets dad's position outright and
  // discards the earlier shift. An unset stage name matches no branch.
  const std::string stage = Stage->curStage.value_or("");
  if (stage == "drellwinter") {
    move(*boyfriend, -90, 10);
    gf->setPosition(78, 35);
    dad->setPosition(-721, -11);
  } else if (stage == "ostrand") {
    move(*boyfriend, 580, -60);
    move(*gf, 250, -100);
  } else if (stage == "reri") {
    boyfriend->setPosition(850, 370);
  } else if (stage == "calvorne") {
    boyfriend->set_y(442);
    boyfriend->set_x(766);
    gf->setPosition(195, 80);
    move(*dad, -290, -40);
  } else if (stage == "vorpexstage") {
    move(*boyfriend, 100, 0);
    move(*gf, 0, -100);
    move(*dad, -320, 15);
  }
}

void PlayState::addStageExtras() {
  const std::string stage = Stage->curStage.value_or("");
  if (stage == "reri") {
    gf->set_alpha(0);
  } else if (stage == "lost") {
    boyfriend->set_visible(false);
    gf->set_visible(false);
  } else if (stage == "vorpexstage") {
    gf->set_visible(false);
    // Kept as a member because vorpRoomFlash plays the flash on it later. The flash runs once,
    // while the idle animation loops.
    vorpWall = sparrowSprite(810, -217, "vorpexweek/rightwallbg");
    vorpWall->animation->addByPrefix("vorpwallflash", "rightwallbg flash", 24, false);
    vorpWall->animation->addByPrefix("vorpwallidle", "rightwallbg static", 24, true);
    vorpWall->set_alpha(1);
    add(vorpWall);
    vorpLight = sparrowSprite(800, -275, "vorpexweek/alarm");
    vorpLight->animation->addByPrefix("vorplightidle", "alarm light", 24, true);
    add(vorpLight);
    vorpWall->animation->play("vorpwallidle");
    vorpLight->animation->play("vorplightidle");
    if (Stage->vorpRoom) Stage->vorpRoom->animation->play("vorproomidle");
  }
}

void PlayState::addHudExtras() {
  const std::string stage = Stage->curStage.value_or("");
  if (stage == "calvorne") {
    redlightcool2 = std::make_shared<pxe::PxSprite>(910, -1630, Paths::image("ostrand/bglight", "mirelok"));
    redlightcool2->scrollFactor->set(0.95, 0.95);
    redlightcool2->scale->set(1.8, 1.8);
    redlightcool2->set_alpha(0.6);
    redlightcool2->set_antialiasing(antialiasing());
    add(redlightcool2);
  }
  // Moves the dark overlay to camHUD2, so zooming the game camera does not resize it. The step
  // effects change its alpha.
  if ((stage == "calvorne" || stage == "ostrand" || stage == "reri") && Stage->wowdark)
    Stage->wowdark->set_cameras(only(camHUD2));
}

void PlayState::startIntro() {
  if (CoolUtil::lowerCase(SONG.song()) == "pallowin") {
    // The explicit element type lets pointers to different sprite classes share one loop. On the
    // lost stage, the cue at beat 28 raises these parts again.
    for (const std::shared_ptr<pxe::PxSprite>& hud :
         std::initializer_list<std::shared_ptr<pxe::PxSprite>>{healthBar, healthBarBG, iconP1, iconP2, scoreTxt})
      hud->set_alpha(0);
    dad->set_visible(false);
    jumpScare = sparrowSprite(0, 0, "monoMirk/Mirk_Jumpscare");
    auto fitScreen = [this] {
      // The size follows jumpscareSizeInterval: 1.5 on a 1280 by 720 screen gives 1920 by 1080.
      // The hitbox is updated before centring so that the new size is the one centred.
      jumpScare->setGraphicSize(static_cast<int>(jumpscareSizeInterval * pxe::PxG::width),
                                static_cast<int>(jumpscareSizeInterval * pxe::PxG::height));
      jumpScare->updateHitbox();
      jumpScare->screenCenter();
    };
    fitScreen();
    jumpScare->animation->addByPrefix("jump", "jump", 24, false);
    jumpScare->animation->play("jump");
    add(jumpScare);
    fitScreen();
    // Prepared now but hidden: jumpscare() shows it, and lostScares hides it when its countdown
    // ends.
    jumpScare->set_visible(false);
    jumpScare->set_cameras(only(camHUD));
  }

  auto countdownAfter = [this](double seconds) {
    // The weak pointer lets the timer fire harmlessly after the screen is gone. shared_from_this
    // also requires the screen to be owned by a shared_ptr already.
    std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
    std::make_shared<pxe::PxTimer>()->start(seconds, [self](pxe::PxTimer&) {
      // If a cutscene is running at this moment the countdown is not started, and the timer does
      // not try again.
      if (auto screen = self.lock(); screen && !screen->inCutscene) screen->startCountdown();
    });
  };
  if (songFolderName(curSong) == "ostrand") {
    if (Stage->curStage != "stage") {
      transit = sparrowSprite(0, 0, "ostrand/transitionOstrand");
      transit->animation->addByPrefix("idle", "play", 24, true);
      transit->animation->play("idle");
      transit->set_cameras(only(camHUD));
      transit->screenCenter(pxe::PxAxes::X);
      transit->set_antialiasing(antialiasing());
      add(transit);
      std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
      std::make_shared<pxe::PxTimer>()->start(0.1, [self](pxe::PxTimer&) {
        if (auto screen = self.lock()) screen->startOstrandTransition();
      });
    } else {
      countdownAfter(1.0);
    }
  } else if (dad->curCharacter == "pallowin_mirk") {
    // This route waits two seconds and, unlike countdownAfter, does not look at inCutscene. The
    // random range runs from 1 to 1, so the sound is ImDead1.
    showCountdown = false;
    pxe::PxG::sound->play(Paths::sound("ImDead" + std::to_string(pxe::PxG::random->int_(1, 1)), "shared"), 1);
    std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
    std::make_shared<pxe::PxTimer>()->start(2.0, [self](pxe::PxTimer&) {
      if (auto screen = self.lock()) screen->startCountdown();
    });
  } else {
    countdownAfter(1.0);
  }
}

// The countdown starts about two seconds after this call: one second of waiting, then a one-second
// zoom.
void PlayState::startOstrandTransition() {
  camFollow->set_y(2000);
  camFollow->set_x(camFollow->x() + 300);
  auto& camera = *pxe::PxG::camera;
  // Centres the view on the follow point at once. With a follow point at 1000, 2000 and a 1280 by
  // 720 camera, the scroll becomes 360, 1640.
  camera.scroll->set(camFollow->x() - camera.width() * 0.5, camFollow->y() - camera.height() * 0.5);
  camera.set_zoom(0.7);
  std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
  std::make_shared<pxe::PxTimer>()->start(1.0, [self](pxe::PxTimer&) {
    auto screen = self.lock();
    if (!screen) return;
    screen->camHUD->set_visible(true);
    screen->transit->set_visible(false);
    // The follow point rises from 2000 to 250 in 0.2 seconds, while the zoom takes a full second
    // and triggers the countdown when it completes.
    pxe::PxTween::tween(screen->camFollow, {{"y", 250}}, 0.2, {.ease = pxe::PxEase::quadInOut});
    pxe::PxTween::tween(pxe::PxG::camera, {{"zoom", Stage->camZoom}}, 1.0,
                        {.onComplete = [self](pxe::PxTween&) {
                           if (auto s = self.lock()) s->startCountdown();
                         },
                         .ease = pxe::PxEase::quadInOut});
  });
}

}  // namespace game

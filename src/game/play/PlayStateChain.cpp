/*
 * Moves the note receptors and runs three timed effects: a chain attack, a vignette pulse and a
 * dodge counted in beats and key presses. An attack starts in notemove, which draws the targets; a
 * timer then calls chaintime1 four times, once per player lane, and the later stages follow one
 * another by timers: chains reach the receptors, drag them to the targets, withdraw and are
 * removed. Targets, sprites and loopsLeft live in members, so they describe one attack at a time.
 * The dodge needs spikeDodge first, to set the counters that the other two spikeDodge methods
 * count down.
 */
#include <cmath>
#include <cstdlib>

#include "game/play/Character.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "game/play/Stage.h"
#include "game/play/StaticArrow.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "platform/core/Parse.h"
#include "pxe/PxCamera.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRandom.h"
#include "pxe/PxG.h"
#include "pxe/PxObject.h"
#include "pxe/PxSprite.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/util/PxAxes.h"
#include "pxe/util/PxTimer.h"

namespace game {

// Receptor moves, the chain attack that drags the player's receptors about,
// the heartbeat pulse and the spike dodge.

namespace {

using pxe::PxEase;
using pxe::PxG;

// Slots 0 to 3 are the opponent's receptors and 4 to 7 the player's, in the order left, down, up,
// right. An index out of range or a missing list gives null, which tweenField accepts.
std::shared_ptr<StaticArrow> receptor(int i) {
  auto& all = PlayState::strumLineNotes;
  return all && i >= 0 && i < all->length ? all->at(i) : nullptr;
}

void tweenField(const std::shared_ptr<kit::Object>& target, const char* field, double value, double seconds,
                pxe::PxEaseFunction ease) {
  if (target) pxe::PxTween::tween(target, {{field, value}}, seconds, {.ease = ease});
}

std::shared_ptr<pxe::PxCameraList> only(const std::shared_ptr<pxe::PxCamera>& camera) {
  return std::make_shared<pxe::PxCameraList>(pxe::PxCameraList{camera});
}

void after(double seconds, std::function<void()> then) {
  std::make_shared<pxe::PxTimer>()->start(seconds, [then](pxe::PxTimer&) { then(); });
}

// Where a chain sprite's top-left corner goes for an anchor point: the
// 100 x 3000 strip then has its centre 60 pixels right of and below it.
double chainX(double anchorX) { return anchorX - 50 + 60; }
// An anchor at y 300 puts the top edge at 300 - 1500 + 60 = -1140 and the centre of the 3000-high
// strip at 360.
double chainY(double anchorY) { return anchorY - 1500 + 60; }

}  // namespace

// ---- receptor moves ---------------------------------------------------------

void PlayState::bfNotesBack(int32_t duration) {
  const bool down = SaveSlotData::readBool("downscroll");
  // The scroll direction goes back to the saved choice at once, while the receptors take duration
  // seconds to arrive at x 730, 842, 954 and 1066. This also undoes a direction set by chaintime4.
  PlayStateChangeables::useDownscroll = down;
  for (int i = 0; i < 4; ++i) tweenField(receptor(4 + i), "x", 730 + 112 * i, duration, PxEase::quadInOut);
  for (int i = 0; i < 4; ++i) tweenField(receptor(4 + i), "y", down ? 555 : 50, duration, PxEase::quadInOut);
}

void PlayState::dadNotesBack(int32_t duration) {
  PlayStateChangeables::useDownscroll = false;
  for (int i = 0; i < 4; ++i) tweenField(receptor(i), "alpha", 0.2, duration, PxEase::quadInOut);
  for (int i = 0; i < 4; ++i) tweenField(receptor(i), "x", 110 + 112 * i, duration, PxEase::quadInOut);
  for (int i = 0; i < 4; ++i) tweenField(receptor(i), "y", 50, duration, PxEase::quadInOut);
}

// Draws a row height and a target for each player lane, then starts the four chaintime1 passes.
// With keepSide the row stays in the band of the current scroll direction, 360 to 520 for down or
// 80 to 240 for up; otherwise the band itself is drawn at random.
void PlayState::notemove(bool keepSide) {
  auto draw = [](int32_t min, int32_t max) { return PxG::random->int_(min, max); };
  loopsLeft = 4;
  generalNoteY = 0;
  chainKeepsSide = keepSide;
  if (keepSide) {
    generalNoteY = PlayStateChangeables::useDownscroll ? draw(360, 520) : draw(80, 240);
  } else {
    generalNoteY = draw(0, 100) > 50 ? draw(80, 240) : draw(360, 520);
  }
  leftNoteY = generalNoteY + draw(-35, 35);
  downNoteY = generalNoteY + draw(-35, 35);
  upNoteY = generalNoteY + draw(-35, 35);
  rightNoteY = generalNoteY + draw(-35, 35);
  leftNoteX = downNoteX = upNoteX = rightNoteX = 0;
  // The order of the draws keeps the lanes in sequence and at least 60 pixels apart: with centerX
  // 315, left is at most 195, down lies between left + 60 and 315, right is at least 435 and up
  // lies between 375 and right - 60.
  centerX = draw(315, 865);
  leftNoteX = draw(40, centerX - 120);
  rightNoteX = draw(centerX + 120, 1140);
  downNoteX = draw(leftNoteX + 60, centerX);
  upNoteX = draw(centerX + 60, rightNoteX - 60);
  std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
  // The repeat count must equal the loopsLeft set above, since chaintime1 derives its lane from
  // that counter.
  std::make_shared<pxe::PxTimer>()->start(
      0.02,
      [self](pxe::PxTimer&) {
        if (auto screen = self.lock()) screen->chaintime1();
      },
      4);
}

void PlayState::pressArrowCamera(const std::shared_ptr<StaticArrow>& spr, int32_t idCheck,
                                 const std::shared_ptr<Note>& note) {
  if (!camgf && dad && camFollow && note) {
    struct Push {
      double dx, dy;
    };
    const Push* pushes = nullptr;
    static const Push mirelok[] = {{10, 0}, {130, 50}, {130, -50}, {210, 0}};
    static const Push hellmirk[] = {{-150, -90}, {-100, -40}, {-100, -140}, {-50, -90}};
    static const Push mevk[] = {{190, -70}, {240, -20}, {240, -120}, {290, -70}};
    if (dad->curCharacter == "vorpexnew" || dad->curCharacter == "mirelok")
      pushes = mirelok;
    else if (dad->curCharacter == "hellmirk")
      pushes = hellmirk;
    else if (dad->curCharacter == "mevk")
      pushes = mevk;
    if (pushes && note->noteData >= 0 && note->noteData < 4) {
      // Keeps followCamera from putting its default opponent position back over this push; the
      // player's turn clears it.
      idlecam = true;
      auto mid = dad->getMidpoint();
      // Measured from the midpoint and not from the current target, so repeated notes do not add
      // up: noteData 1 for mirelok gives a point 130 right of it and 50 below.
      camFollow->setPosition(mid->x() + pushes[note->noteData].dx, mid->y() + pushes[note->noteData].dy);
    }
  }
  if (spr && note) pressArrow(spr, idCheck, note);
}

// ---- chain attack -------------------------------------------------------------

void PlayState::chaintime1() {
  if (loopsLeft > 0) loopsLeft--;
  for (int i = 0; i < 4; ++i) tweenField(receptor(i), "alpha", 0, 1.0, PxEase::quadInOut);

  int32_t* targets[4][2] = {
      {&leftNoteX, &leftNoteY}, {&downNoteX, &downNoteY}, {&upNoteX, &upNoteY}, {&rightNoteX, &rightNoteY}};
  for (int i = 0; i < 4; ++i) {
    auto r = receptor(4 + i);
    if (!r) continue;
    // A target on the receptor itself would give a zero distance below.
    if (*targets[i][0] == r->x()) ++*targets[i][0];
    if (*targets[i][1] == r->y()) ++*targets[i][1];
  }

  // After the decrement loopsLeft runs 3, 2, 1, 0, so the lane runs from 0 to 3 and the receptor
  // fetched below from slot 4 to 7.
  const int lane = 3 - loopsLeft;
  if (lane >= 0 && lane < 4) {
    noteX = *targets[lane][0];
    noteY = *targets[lane][1];
  }
  auto r = receptor(7 - loopsLeft);
  if (!r) return;
  const double rx = r->x(), ry = r->y();
  const auto deg = [](double a) { return a * 180 / pi; };
  // The quadrant tells where the target lies from the receptor, with y growing downwards: 1 is up
  // and right, 2 up and left, 3 down and left, 4 down and right.
  if (rx <= noteX && ry > noteY) {
    quadrant = 1;
    smallX = noteX - rx;
    smallY = ry - noteY;
    scaleFactor = ry / smallY;
    chainAngle = 90 - deg(std::atan(smallY / smallX));
  } else if (rx > noteX && ry > noteY) {
    quadrant = 2;
    smallX = rx - noteX;
    smallY = ry - noteY;
    scaleFactor = ry / smallY;
    chainAngle = -(90 - deg(std::atan(smallY / smallX)));
  } else if (rx > noteX) {
    quadrant = 3;
    smallX = rx - noteX;
    smallY = noteY - ry;
    scaleFactor = (720 - ry) / smallY;
    chainAngle = 270 - deg(std::atan(smallY / smallX));
  } else {
    quadrant = 4;
    smallX = noteX - rx;
    smallY = noteY - ry;
    scaleFactor = (720 - ry) / smallY;
    chainAngle = deg(std::atan(smallY / smallX)) + 90;
  }
  // Extends the line from receptor to target until it meets y 0 at the top or y 720 at the bottom.
  // Receptor (800, 600) and target (900, 500) give small sides of 100, a scaleFactor of 600 / 100
  // = 6, a chainAngle of 45 and an end point of (1400, 0).
  bigY = scaleFactor * smallY;
  bigX = scaleFactor * smallX;
  tempChainX = quadrant == 1 || quadrant == 4 ? rx + bigX : rx - bigX;
  tempChainY = quadrant <= 2 ? ry - bigY : ry + bigY;

  struct Chain {
    double *x, *y, *tempX, *tempY, *angle;
    std::shared_ptr<pxe::PxSprite>* sprite;
  };
  Chain chains[4] = {
      {&leftChainX, &leftChainY, &leftTempChainX, &leftTempChainY, &leftChainAngle, &chainleft},
      {&downChainX, &downChainY, &downTempChainX, &downTempChainY, &downChainAngle, &chaindown},
      {&upChainX, &upChainY, &upTempChainX, &upTempChainY, &upChainAngle, &chainup},
      {&rightChainX, &rightChainY, &rightTempChainX, &rightTempChainY, &rightChainAngle, &chainright}};
  if (lane >= 0 && lane < 4) {
    Chain& c = chains[lane];
    *c.x = *c.tempX = tempChainX;
    *c.y = *c.tempY = tempChainY;
    *c.angle = chainAngle;
    auto sprite = std::make_shared<pxe::PxSprite>(chainX(tempChainX), chainY(tempChainY),
                                                  Paths::image("ostrand/chain", "mirelok"));
    if (camChains) sprite->set_cameras(only(camChains));
    sprite->set_angle(*c.angle);
    sprite->set_visible(true);
    add(sprite);
    *c.sprite = sprite;
  }

  if (loopsLeft == 0) {
    std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
    after(0.01, [self] {
      if (auto screen = self.lock()) screen->chaintime2();
    });
  }
}

void PlayState::chaintime2() {
  const std::shared_ptr<pxe::PxSprite> chains[4] = {chainleft, chaindown, chainup, chainright};
  for (int i = 0; i < 4; ++i) {
    auto r = receptor(4 + i);
    if (!r) continue;
    tweenField(chains[i], "x", chainX(r->x()), 0.15, PxEase::quadIn);
    tweenField(chains[i], "y", chainY(r->y()), 0.15, PxEase::quadIn);
  }
  std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
  // The chains arrive after 0.15 seconds and hold for 0.2 more before the drag begins, together
  // with the HUD shake.
  after(0.35, [self] {
    auto screen = self.lock();
    if (!screen) return;
    screen->chaintime3();
    if (screen->camHUD) screen->camHUD->shake(0.05, 0.1, nullptr, false, pxe::PxAxes::X);
  });
}

void PlayState::chaintime3() {
  const std::shared_ptr<pxe::PxSprite> chains[4] = {chainleft, chaindown, chainup, chainright};
  const int32_t xs[4] = {leftNoteX, downNoteX, upNoteX, rightNoteX};
  const int32_t ys[4] = {leftNoteY, downNoteY, upNoteY, rightNoteY};
  for (int i = 0; i < 4; ++i) {
    // The same offsets as in chainX and chainY, summed: -50 + 60 = 10 and -1500 + 60 = -1440. Each
    // chain therefore ends on its receptor's new place, though their eases differ on the way.
    tweenField(chains[i], "x", xs[i] + 10, 0.15, PxEase::quadIn);
    tweenField(chains[i], "y", ys[i] - 1440, 0.15, PxEase::quadIn);
  }
  for (int i = 0; i < 4; ++i) {
    tweenField(receptor(4 + i), "x", xs[i], 0.15, PxEase::quadInOut);
    tweenField(receptor(4 + i), "y", ys[i], 0.15, PxEase::quadInOut);
  }
  std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
  after(0.15, [self] {
    if (auto screen = self.lock()) screen->chaintime4();
  });
}

void PlayState::chaintime4() {
  const std::shared_ptr<pxe::PxSprite> chains[4] = {chainleft, chaindown, chainup, chainright};
  const double xs[4] = {leftTempChainX, downTempChainX, upTempChainX, rightTempChainX};
  const double ys[4] = {leftTempChainY, downTempChainY, upTempChainY, rightTempChainY};
  for (int i = 0; i < 4; ++i) {
    tweenField(chains[i], "x", chainX(xs[i]), 0.15, PxEase::expoIn);
    tweenField(chains[i], "y", chainY(ys[i]), 0.15, PxEase::expoIn);
  }
  // Receptors in the lower band scroll their notes down from now on. An attack that keeps the
  // player's side leaves the direction alone: its lower band starts at 360, which would read as up.
  if (!chainKeepsSide) PlayStateChangeables::useDownscroll = generalNoteY > 360;
  std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(shared_from_this());
  after(0.15, [self] {
    if (auto screen = self.lock()) screen->chaintime5();
  });
}

void PlayState::chaintime5() {
  // A lane whose receptor was missing may have no sprite. The members keep their pointers after
  // the removal, until another attack replaces them.
  for (const auto& chain : {chainleft, chaindown, chainup, chainright})
    if (chain) remove(chain);
}

// ---- heartbeat pulse ------------------------------------------------------------

void PlayState::heartbeat() {
  auto vignette = Stage ? Stage->thumpVG : nullptr;
  if (vignette) {
    vignette->set_alpha(1);
    // An earlier pulse may still be fading the vignette, so its tween is stopped before the new
    // fade starts.
    pxe::PxTween::cancelTweensOf(vignette.get());
    if (camHUD2) vignette->set_cameras(only(camHUD2));
  }
  if (camGame) camGame->set_zoom(camGame->zoom() + 0.05);
  tweenField(vignette, "alpha", 0, 0.6, PxEase::quadOut);
  // Both ends count, so step 1408 still settles at 0.5 and step 1409 at 0.4.
  const bool nearer = (curStep >= 1152 && curStep <= 1408) || (curStep >= 1728 && curStep <= 2240);
  tweenField(camGame, "zoom", nearer ? 0.5 : 0.4, 0.6, PxEase::quadOut);
}

// ---- spike dodge ------------------------------------------------------------------

void PlayState::spikeDodge(double beats, double presses) {
  spacePrompt = std::make_shared<pxe::PxSprite>(510, 345);
  spacePrompt->set_frames(Paths::getSparrowAtlas("hellbg/spaceprompt", "mirelok"));
  spacePrompt->updateHitbox();
  spacePrompt->animation->addByPrefix("space", "spacebar popup", 24, true);
  spacePrompt->animation->play("space");
  spacePrompt->scale->set(0.5, 0.5);
  spacePrompt->screenCenter(pxe::PxAxes::X);
  if (camHUD) spacePrompt->set_cameras(only(camHUD));
  add(spacePrompt);

  // Both counts must be whole numbers: the later tests compare with 0 exactly, and 2.5 would go
  // 1.5, 0.5, -0.5 and miss it.
  spacecounter = presses;
  beatcounter = beats;

  auto counterText = [this](double value, double down) {
    auto text = std::make_shared<pxe::PxText>(0, 0, 0, kit::numberText(value));
    text->setFormat(Paths::font("impact.ttf"), 50, 0xFFFF0000, std::string("center"), pxe::PxTextBorderStyle::OUTLINE,
                    0xFF000000);
    text->set_borderStyle(pxe::PxTextBorderStyle::OUTLINE);
    text->set_borderColor(0xFF000000);
    text->set_borderSize(3);
    text->set_borderQuality(1);
    text->screenCenter();
    text->set_y(text->y() + down);
    text->set_x(text->x() + 3);
    if (camHUD) text->set_cameras(only(camHUD));
    add(text);
    return text;
  };
  beatText = counterText(beatcounter, 10);
  spaceText = counterText(spacecounter, 180);
}

// Takes one beat per call. Running out of beats with presses still owed sets health to 0; after a
// completed dodge both counters are 0 and nothing happens.
void PlayState::spikeDodgeCountdown() {
  if (beatcounter > 0) {
    beatcounter -= 1;
    if (beatText) beatText->set_text(kit::numberText(beatcounter));
  }
  if (beatcounter == 0 && spacecounter > 0) {
    health = 0;
    if (PxG::sound) PxG::sound->play(Paths::sound("death", "mirelok"), 0.5);
  }
}

void PlayState::spikeDodgePresses() {
  if (PxG::keys && PxG::keys->checkStatus(pxe::PxKey::SPACE, pxe::PxInputState::JUST_PRESSED) && spacecounter > 0) {
    if (spaceText) remove(spaceText);
    spacecounter -= 1;
    if (spaceText) {
      spaceText->set_text(kit::numberText(spacecounter));
      add(spaceText);
    }
  }
  // The last press only counts while a beat is left. Zeroing beatcounter makes this branch run
  // once per dodge.
  if (beatcounter > 0 && spacecounter == 0) {
    if (beatText) remove(beatText);
    if (spaceText) remove(spaceText);
    if (spacePrompt) remove(spacePrompt);
    beatcounter = 0;
    if (Stage && Stage->curStage != "stage") {
      if (auto spikes = Stage->dodgespikes) {
        spikes->set_alpha(1);
        if (spikes->animation) spikes->animation->play("spike", true);
      }
      if (boyfriend) boyfriend->playAnim("dodge");
    }
  }
  // Auto play gives one press per call, after the success test, so 3 owed presses take three calls
  // and the fourth ends the dodge if beats remain.
  if (PlayStateChangeables::botPlay && spacecounter > 0) spacecounter -= 1;
}

}  // namespace game

#include <algorithm>
#include <cmath>

#include "game/chart/Conductor.h"
#include "game/lua/ModchartState.h"
#include "game/play/Character.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "game/play/Stage.h"
#include "game/play/StaticArrow.h"
#include "game/play/WiggleEffect.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/CoolUtil.h"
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
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/util/PxSort.h"

namespace game {

// Beat and step events: what every step and every beat of a song sets off.
// The base state calls stepHit once for every step the song position has
// passed, in order, so a long frame still sees each step (and each beat)
// exactly once.

namespace {

bool onStage(const char* name) { return PlayState::Stage && PlayState::Stage->curStage == name; }

std::string animName(const pxe::PxSprite& sprite) {
  if (!sprite.animation || !sprite.animation->curAnim()) return "";
  return sprite.animation->curAnim()->name;
}

bool animFinished(const pxe::PxSprite& sprite) {
  return !sprite.animation || !sprite.animation->curAnim() || sprite.animation->curAnim()->finished;
}

}  // namespace

void PlayState::stepHit() {
  // A floating text goes once three steps have passed since it appeared.
  if (spookyRendered && spookySteps + 3 < curStep && resetSpookyText) {
    if (mireloktextusual) remove(mireloktextusual);
    spookyRendered = false;
  }

  stageStepEffects();

  // The beat events run from here, every fourth step.
  MusicBeatState::stepHit();

  // The song clock runs on frame time; the music pulls it back when the two
  // drift more than 20 ms apart.
  auto music = pxe::PxG::sound ? pxe::PxG::sound->music : nullptr;
  // A silent song has no music to follow: its clock is the only one.
  if (!isMonoDead && !silentSong && music &&
      (music->time() > Conductor::songPosition + 20 || music->time() < Conductor::songPosition - 20))
    resyncVocals();

  if (!PlayStateChangeables::Optimize && Stage) {
    auto at = Stage->slowBacks.find(curStep);
    if (at != Stage->slowBacks.end()) {
      const auto& shown = at->second;
      if (Stage->hideLastBG) {
        for (const auto& [name, sprite] : Stage->swagBacks)
          if (sprite && std::find(shown.begin(), shown.end(), sprite) == shown.end())
            pxe::PxTween::tween(sprite, {{"alpha", 0}}, Stage->tweenDuration);
        for (const auto& sprite : shown)
          if (sprite) pxe::PxTween::tween(sprite, {{"alpha", 1}}, Stage->tweenDuration);
      } else {
        for (const auto& sprite : shown)
          if (sprite) sprite->set_visible(!sprite->visible());
      }
    }
  }

  // The script hears the step last, with curStep already set.
  if (executeModchart && luaModchart) {
    luaModchart->setVar("curStep", curStep);
    luaModchart->executeState("stepHit", {kit::Value(curStep)});
  }
}

void PlayState::beatHit() {
  MusicBeatState::beatHit();

  // The notes are drawn in order of height. The beats of one update's steps
  // (a tempo segment whose steps jump passes hundreds at once) sort them
  // once: nothing between those beats moves a note or changes the group,
  // unless a script runs, whose hooks may, and which sees the order there.
  if (generatedMusic && notes && (luaModchart || !notesSortedInSteps_)) {
    const int order = PlayStateChangeables::useDownscroll ? -1 : 1;
    notes->sort([](int o, const auto& a, const auto& b) { return pxe::PxSort::byY(o, a, b); }, order);
    notesSortedInSteps_ = inSteps_;
  }

  if (executeModchart && luaModchart) luaModchart->executeState("beatHit", {kit::Value(curBeat)});

  const std::string song = CoolUtil::lowerCase(curSong);
  const std::vector<SectionData>& sections = sectionLookup_.sections(SONG);
  const size_t sectionIndex = static_cast<size_t>(std::floor(curStep / 16.0));
  if (curStep >= 0 && sectionIndex < sections.size()) {
    const SectionData& section = sections[sectionIndex];
    if (section.changeBPM()) Conductor::changeBPM(section.bpm());
    if (dad) {
      if (section.mustHitSection() && !camgf)
        dad->dance();
      else if (song == "yorvane" && curStep >= 0 && curStep <= 255)
        dad->dance();
    }
  }

  if (wiggleShit) wiggleShit->update(Conductor::crochet);

  if (SaveSlotData::readBool("camzoom") && pxe::PxG::camera && camHUD) {
    auto bump = [this](bool when, double game, double hud) {
      if (!when || !camZooming || pxe::PxG::camera->zoom() >= 1.35) return;
      pxe::PxG::camera->set_zoom(pxe::PxG::camera->zoom() + game);
      camHUD->set_zoom(camHUD->zoom() + hud);
    };
    const double m = songMultiplier;
    bump(song == "calvorne" && curBeat >= 32 && curBeat <= 63, 0.012 / m, 0.02 / m);
    bump(song == "calvorne" && curBeat >= 272 && curBeat <= 303 && curBeat % 2 == 0, 0.013, 0.03);
    bump(song == "drellwinter" && curBeat >= 272 && curBeat <= 303, 0.01, 0.02 / m);
    bump(song == "yorvane" && curBeat >= 560 && curBeat <= 655, 0.01, 0.02 / m);
    bump(curBeat % 4 == 0 && !isMonoDead, 0.015 / m, 0.03 / m);
  }

  // The two drellwinter backgrounds take turns, four beats each.
  if (curBeat % 4 == 0 && onStage("drellwinter") && Stage->bgdrell && Stage->bgdrell2) {
    const bool secondShown = Stage->bgdrell2->alpha() != 0;
    Stage->bgdrell->set_alpha(secondShown ? 1 : 0);
    Stage->bgdrell2->set_alpha(secondShown ? 0 : 1);
  }

  spikeDodgeCountdown();

  if (onStage("reri") && curSong == "yorvane") {
    struct Dodge {
      int32_t beat;
      double beats, presses;
    };
    static const Dodge dodges[] = {
        {4, 28, 12},  {56, 8, 3},   {64, 16, 12}, {80, 16, 12}, {130, 6, 2},  {144, 8, 4},  {160, 8, 4},
        {220, 4, 1},  {236, 4, 1},  {252, 4, 1},  {272, 8, 4},  {282, 6, 2},  {290, 10, 4}, {306, 10, 4},
        {336, 12, 6}, {364, 4, 1},  {416, 8, 2},  {440, 8, 3},  {448, 8, 4},  {456, 8, 4},  {464, 8, 6},
        {472, 8, 6},  {480, 8, 6},  {488, 8, 6},  {528, 8, 6},  {536, 8, 6},  {544, 8, 6},  {552, 4, 1},
        {560, 8, 6},  {576, 8, 6},  {636, 4, 2},  {656, 16, 16}};
    for (const Dodge& d : dodges)
      if (d.beat == curBeat) {
        if (cueObserver) cueObserver("yorvane-dodge", curBeat);
        spikeDodge(d.beats, d.presses);
      }

    static const int32_t pulses[] = {432, 433, 440, 441, 448, 449, 456, 457, 460, 461, 464, 465, 472, 473,
                                     480, 481, 488, 489, 492, 493, 494, 497, 528, 529, 560, 561, 568, 569,
                                     575, 576, 577, 584, 585, 588, 589, 592, 593, 600, 601, 608, 609, 616,
                                     617, 624, 625, 632, 633, 640, 641, 648, 649, 656, 657};
    if (std::find(std::begin(pulses), std::end(pulses), curBeat) != std::end(pulses)) {
      if (cueObserver) cueObserver("yorvane-heartbeat", curBeat);
      heartbeat();
    }
  }

  if (!endingSong && currentSection) {
    if (gf && gfSpeed != 0 && curBeat % gfSpeed == 0) gf->dance();
    if (boyfriend) {
      const std::string current = animName(*boyfriend);
      const bool singing = current.rfind("sing", 0) == 0;
      const bool dodging = current.rfind("dodge", 0) == 0 && !animFinished(*boyfriend);
      const bool offBeat = idleToBeat && idleBeat != 0 && curBeat % idleBeat != 0;
      if (!singing && !dodging && !offBeat) boyfriend->playAnim("idle" + boyfriend->idleSuffix, idleToBeat);
    }
  }
}

void PlayState::addObject(const std::shared_ptr<pxe::PxBasic>& object) { add(object); }

void PlayState::removeObject(const std::shared_ptr<pxe::PxBasic>& object) { remove(object); }

}  // namespace game

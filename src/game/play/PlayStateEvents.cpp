#include "game/play/PlayState.h"

#include "game/chart/Conductor.h"
#include "game/lua/ModchartState.h"
#include "game/play/Note.h"
#include "game/play/StaticArrow.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxG.h"
#include "pxe/PxState.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"

namespace game {

// Beat and step events, song end and the song-specific effects they run.

void PlayState::stepHit() {
  MusicBeatState::stepHit();
  // The song clock runs on frame time; the music pulls it back when the two
  // drift more than 20 ms apart.
  auto music = pxe::PxG::sound ? pxe::PxG::sound->music : nullptr;
  if (!isMonoDead && music &&
      (music->time() > Conductor::songPosition + 20 || music->time() < Conductor::songPosition - 20))
    resyncVocals();
  // The script hears the step last, with curStep already set.
  if (executeModchart && luaModchart) {
    luaModchart->setVar("curStep", curStep);
    luaModchart->executeState("stepHit", {kit::Value(curStep)});
  }
}

void PlayState::beatHit() {
  MusicBeatState::beatHit();
  if (executeModchart && luaModchart) luaModchart->executeState("beatHit", {kit::Value(curBeat)});
}

void PlayState::endSong() {
  endingSong = true;
  canPause = false;
  removeKeyListeners();
  if (returnState)
    if (auto next = returnState()) pxe::PxG::switchState(next);
}

void PlayState::createSpookyText(const std::string&, double, double) {}

void PlayState::playCutscene(const std::string&, bool) {}

void PlayState::playEndCutscene(const std::string&) {}

void PlayState::backgroundVideo(const std::string&) {}

void PlayState::jumpscare() {}

void PlayState::gruntdead() {}

void PlayState::addObject(const std::shared_ptr<pxe::PxBasic>& object) { add(object); }

void PlayState::removeObject(const std::shared_ptr<pxe::PxBasic>& object) { remove(object); }

}  // namespace game

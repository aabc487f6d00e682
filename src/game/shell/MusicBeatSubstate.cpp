/*
 * Finds the current step from the tempo-change map on each update and advances the overlay's
 * counters to it before the base class updates.
 */
#include "game/shell/MusicBeatSubstate.h"

#include "game/chart/Conductor.h"
#include "game/settings/PlayerSettings.h"
#include "game/shell/StepAdvance.h"

namespace game {

KIT_BIND(MusicBeatSubstate, pxe::PxSubState, "game.shell.MusicBeatSubstate") {
  b.field("lastBeat", &MusicBeatSubstate::lastBeat);
  b.field("lastStep", &MusicBeatSubstate::lastStep);
  b.field("curStep", &MusicBeatSubstate::curStep);
  b.field("curBeat", &MusicBeatSubstate::curBeat);
  b.method("beatHit", &MusicBeatSubstate::beatHit);
}

MusicBeatSubstate::MusicBeatSubstate() : pxe::PxSubState(0) {}

MusicBeatSubstate::~MusicBeatSubstate() = default;

std::shared_ptr<Controls> MusicBeatSubstate::controls() const {
  return PlayerSettings::player1 ? PlayerSettings::player1->controls : nullptr;
}

void MusicBeatSubstate::update(double elapsed) {
  advanceToStep(*this, updateCurStep());
  pxe::PxSubState::update(elapsed);
}

void MusicBeatSubstate::stepHit() {
  // Beats fall on steps 0, 4, 8 and so on.
  if (curStep % 4 == 0) beatHit();
}

void MusicBeatSubstate::updateBeat() {
  lastBeat = curBeat;
  curBeat = static_cast<int32_t>(std::floor(curStep / 4.0));
}

int32_t MusicBeatSubstate::updateCurStep() const {
  BpmChangeEntry last;
  // The last match wins, so the map must be in ascending time order.
  for (const BpmChangeEntry& change : Conductor::bpmChangeMap)
    if (Conductor::songPosition > change.songTime) last = change;
  // Counts on from the change's own step: a change at 4000 ms and step 32, with a stepCrochet of
  // 100, puts 5000 ms at step 42. Without a whole step the result stays at the change's step.
  return last.stepTime + wholeStep((Conductor::songPosition - last.songTime) / Conductor::stepCrochet).value_or(0);
}

}  // namespace game

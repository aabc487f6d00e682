#pragma once

#include <cstdint>
#include <memory>

#include "pxe/PxState.h"

namespace game {

class Controls;

// The base of the pause and game-over overlays: counts steps and beats from
// the beat clock's tempo-change map (not the tempo segments) and calls
// stepHit and beatHit as they go by. It leaves the clock, the counter colour
// and the frame-rate cap alone.
class MusicBeatSubstate : public pxe::PxSubState {
  KIT_CLASS(MusicBeatSubstate)
  MusicBeatSubstate();
  ~MusicBeatSubstate() override;

  double lastBeat = 0;
  double lastStep = 0;
  int32_t curStep = 0;
  int32_t curBeat = 0;

  std::shared_ptr<Controls> controls() const;

  void update(double elapsed) override;
  void stepHit();
  virtual void beatHit() {}
  void updateBeat();
  // Like the state's, except that a change counts only once the position is
  // past it (at a change's own time the earlier tempo still holds).
  int32_t updateCurStep() const;
};

}  // namespace game

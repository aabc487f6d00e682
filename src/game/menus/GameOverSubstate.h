#pragma once

#include "game/shell/MusicBeatSubstate.h"

namespace game {

// The overlay shown when the player dies. For now: the accept action plays
// the same chart again, the back action leaves for the screen that opened
// the play screen. Its animation and music come later.
class GameOverSubstate : public MusicBeatSubstate {
  KIT_CLASS(GameOverSubstate)
  // Opened at the player character's screen position.
  GameOverSubstate(double x = 0, double y = 0);

  double x, y;

  void update(double elapsed) override;
};

}  // namespace game

#pragma once

#include "game/shell/MusicBeatSubstate.h"

namespace game {

// The pause overlay over the play screen. For now it only resumes: the
// accept action closes it, which lets the play screen put the music and the
// vocals back at the song position. Its menu (restart, exit) comes later.
class PauseSubState : public MusicBeatSubstate {
  KIT_CLASS(PauseSubState)
  // Opened at the player character's screen position.
  PauseSubState(double x = 0, double y = 0);

  double x, y;

  void update(double elapsed) override;
};

}  // namespace game

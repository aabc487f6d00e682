#pragma once

#include "game/shell/MusicBeatState.h"

namespace game {

// The rare pause screen the pause key opens once in a thousand times. For
// now the accept action goes back to the same chart from its start.
class GitarooPause : public MusicBeatState {
  KIT_CLASS(GitarooPause)
  GitarooPause();

  void update(double elapsed) override;
};

}  // namespace game

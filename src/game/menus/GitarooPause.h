#pragma once

#include <memory>

#include "game/shell/MusicBeatState.h"

namespace pxe {
class PxSprite;
}

namespace game {

// The rare pause screen the pause key opens once in a thousand times: it
// replaces the play screen, so the song is given up. A dancing figure and
// two buttons: replay the song or cancel to the main menu.
class GitarooPause : public MusicBeatState {
  KIT_CLASS(GitarooPause)
  GitarooPause();
  ~GitarooPause() override;

  std::shared_ptr<pxe::PxSprite> replayButton;
  std::shared_ptr<pxe::PxSprite> cancelButton;
  bool replaySelect = false;

  void create() override;
  void update(double elapsed) override;
  // Toggles which button is selected.
  void changeThing();
};

}  // namespace game

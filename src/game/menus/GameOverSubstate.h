#pragma once

#include <memory>

#include "game/shell/MusicBeatSubstate.h"

namespace pxe {
class PxObject;
class PxSprite;
class PxText;
}  // namespace pxe

namespace game {

class Boyfriend;

// The overlay shown when the player dies: the death animation where the
// player stood, a slow pan onto the body, then the game-over loop. Accept
// confirms and restarts the song after a fade; back leaves for the main
// menu. Against one opponent the first confirm asks once whether scroll
// direction changes should be turned off.
class GameOverSubstate : public MusicBeatSubstate {
  KIT_CLASS(GameOverSubstate)
  // Opened at the player character's screen position.
  GameOverSubstate(double x = 0, double y = 0);
  ~GameOverSubstate() override;

  std::shared_ptr<Boyfriend> bf;
  std::shared_ptr<pxe::PxObject> camFollow;
  std::shared_ptr<pxe::PxText> warning;
  // A faint white veil, only behind the second death character.
  std::shared_ptr<pxe::PxSprite> blackBox;
  bool checktext = false;
  bool startVibin = false;
  bool isEnding = false;

  void update(double elapsed) override;
  void beatHit() override;
  // Starts the confirm sequence that restarts the song (once).
  void endBullshit();
};

}  // namespace game

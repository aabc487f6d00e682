#pragma once

#include <memory>

#include "game/settings/Controls.h"

namespace game {

// A player number and that player's action set. Every screen reads its input
// through player1's controls; player2 exists only when two gamepads were
// active at start-up, and nothing reads it.
class PlayerSettings {
 public:
  PlayerSettings(int id, std::optional<KeyboardScheme> scheme);

  int id;
  std::shared_ptr<Controls> controls;

  static inline std::shared_ptr<PlayerSettings> player1;
  static inline std::shared_ptr<PlayerSettings> player2;
  static inline int numPlayers = 0;

  // Creates player one (once) and gives active gamepads their default layout.
  static void init();
  // Forgets both players (tests start each case from scratch).
  static void reset();
};

}  // namespace game

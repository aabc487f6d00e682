#pragma once

#include <string>

namespace game {

// What every menu screen asks of the keyboard and plays for its choices.
class MenuInput {
 public:
  MenuInput() = delete;

  // The fixed key (not the player's bindings) went down this update.
  static bool justPressed(int keyCode);
  // A menu sound of the default sounds folder, once.
  static void playSound(const std::string& name, double volume = 1);
};

}  // namespace game

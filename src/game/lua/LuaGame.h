#pragma once

#include "game/lua/LuaObject.h"

namespace game {

// The script's `Game`: the player's health (read and written), the
// accuracy, and changeStage, which swaps the stage's scenery for another
// stage built by name.
class LuaGame : public LuaObject {
 public:
  LuaGame();
};

// The script's `Window`: the program window's position and size, and
// tweenPos, which slides it.
class LuaWindow : public LuaObject {
 public:
  LuaWindow();
};

}  // namespace game

#pragma once

#include <memory>
#include <string>

#include "game/lua/LuaObject.h"

namespace game {

class StaticArrow;

// A receptor of the play screen's combined strum row as the global
// "receptor_<index>" (0 to 3 the opponent's, 4 to 7 the player's): its
// position, alpha and angle, where it stood when the script started, and
// tweens of position, alpha and angle.
class LuaReceptor : public LuaObject {
 public:
  LuaReceptor(const std::shared_ptr<StaticArrow>& receptor, const std::string& name);

  // The member `index` of the combined strum row, or null.
  static std::shared_ptr<StaticArrow> findReceptor(int index);
};

}  // namespace game

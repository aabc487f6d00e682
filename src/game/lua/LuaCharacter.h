#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/lua/LuaObject.h"

namespace game {

class Character;

// A character of the play screen as the script's `dad`, `gf` or
// `boyfriend`: position, alpha and angle, their tweens, a named animation,
// and a swap for another character built by name.
class LuaCharacter : public LuaObject {
 public:
  LuaCharacter(const std::shared_ptr<Character>& character, const std::string& name);

  // Makes the object and lists it in ListOfCharacters.
  static std::shared_ptr<LuaCharacter> create(const std::shared_ptr<Character>& character, const std::string& name);

  std::shared_ptr<Character> character() const;
  bool isPlayer = false;

  // Every character object of the running script, oldest first.
  static inline std::vector<std::shared_ptr<LuaCharacter>> ListOfCharacters;
};

}  // namespace game

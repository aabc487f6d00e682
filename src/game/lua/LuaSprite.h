#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/lua/LuaObject.h"

namespace pxe {
class PxSprite;
}

namespace game {

// A sprite made by the script's makeSprite, as the global of the name the
// script gave it: position, alpha and angle, their tweens, and destroy.
class LuaSprite : public LuaObject {
 public:
  LuaSprite(const std::shared_ptr<pxe::PxSprite>& sprite, const std::string& name);

  // Makes the object and lists it in ListOfSprites.
  static std::shared_ptr<LuaSprite> create(const std::shared_ptr<pxe::PxSprite>& sprite, const std::string& name);

  std::shared_ptr<pxe::PxSprite> sprite() const;

  // Every sprite object of the running script, oldest first.
  static inline std::vector<std::shared_ptr<LuaSprite>> ListOfSprites;
};

}  // namespace game

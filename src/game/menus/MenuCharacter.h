#pragma once

#include <map>
#include <string>

#include "game/settings/CharacterSetting.h"
#include "pxe/PxSprite.h"

namespace game {

// One of the three characters above the story menu's week list: shows one
// character of a fixed table, each with its own offset, scale and facing,
// and bobs on every beat.
class MenuCharacter : public pxe::PxSprite {
  KIT_CLASS(MenuCharacter)
  MenuCharacter(int x = 0, int y = 0, double scale = 1, bool flipped = false);

  std::string character;
  bool flipped = false;
  bool danceLeft = false;

  static const std::map<std::string, CharacterSetting> settings;

  // An empty id hides the sprite. An id without a settings row keeps the
  // offset, scale and facing it has.
  void setCharacter(const std::string& character);
  void bopHead(bool lastFrame = false);
};

}  // namespace game

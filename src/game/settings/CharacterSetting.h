#pragma once

namespace game {

// Where and how the story menu draws one character: an offset, a size
// factor and whether it faces the other way.
struct CharacterSetting {
  int x = 0;
  int y = 0;
  double scale = 1.0;
  bool flipped = false;
};

}  // namespace game

#pragma once

#include <array>
#include <string>

#include "game/settings/OptionRange.h"

namespace game {

// The player's stored keys and buttons for the four directions and the
// reset control: nine texts in the save slot, each a key name (PxKey) or a
// gamepad input name (PxGamepadInputID), matched in any letter case.
class KeyBinds {
 public:
  KeyBinds() = delete;

  struct Binding {
    const char* key;
    const char* fallback;
  };
  // In the order keyCheck handles them.
  static constexpr std::array<Binding, 9> BINDINGS{{
      {"upBind", "W"},
      {"downBind", "S"},
      {"leftBind", "A"},
      {"rightBind", "D"},
      {"gpupBind", "DPAD_UP"},
      {"gpdownBind", "DPAD_DOWN"},
      {"gpleftBind", "DPAD_LEFT"},
      {"gprightBind", "DPAD_RIGHT"},
      {"killBind", "R"},
  }};

  // A stored binding: a text, which no key name outgrows.
  static constexpr OptionRange NAME = OptionRange::text(32);

  // Whether the player is taken to be using a gamepad: decides which list
  // the rebinding overlay shows and edits.
  static inline bool gamepad = false;

  // Gives every missing binding its default; a stored text stays, even one
  // that names no key (it binds nothing). Never writes the slot to disk.
  static void keyCheck();

  // The stored name of a binding as text (empty when missing).
  static std::string stored(const std::string& key);
};

}  // namespace game

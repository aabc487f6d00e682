#pragma once

#include <string_view>
#include <vector>

#include "game/settings/OptionRange.h"
#include "platform/core/Value.h"

namespace game {

// The defaults of every saved setting, and the start-up step that fills the
// missing ones and brings the running game in line with the slot (timing
// window, key bindings, watermark flag, frame-rate cap).
class BrelEngineData {
 public:
  BrelEngineData() = delete;

  enum class Rule {
    FILL,     // written only when missing
    ALWAYS,   // written at every call, whatever was saved
    ONLY_WITH_HIT,  // written only together with "changedHit", never alone
  };
  struct Setting {
    const char* key;
    kit::Value fallback;
    Rule rule;
    // What the slot may hold; anything else reads as `fallback`.
    OptionRange range;
  };

  // The ranges of the options that take numbers, shared with the screens
  // that set them. The offset (ms) and the positions have no bound on
  // their screens: theirs is what a song can still be played with.
  static constexpr OptionRange TRUTH = OptionRange::truth();
  static constexpr OptionRange OFFSET = OptionRange::number(-1000, 1000);
  static constexpr OptionRange SAFE_FRAMES = OptionRange::whole(1, 20);
  static constexpr OptionRange HUD_ZOOM = OptionRange::number(0.8, 1.2);
  // 1 plays each chart at its own speed.
  static constexpr OptionRange SCROLL_SPEED = OptionRange::number(0.1, 10);
  static constexpr OptionRange FRAME_RATE_CAP = OptionRange::number(30, 1000);
  // 1 counts accuracy by timing, 0 by judgement.
  static constexpr OptionRange ACCURACY_MODE = OptionRange::whole(0, 1);
  // A position on the play screen, in pixels.
  static constexpr OptionRange POSITION = OptionRange::number(-10000, 10000);
  // The "ip" shown by one screen: 0 until it is drawn, then a dotted text.
  static constexpr OptionRange ADDRESS = OptionRange::address(15);

  // Every setting initSave handles, in the order it handles them.
  static const std::vector<Setting>& settings();
  // The row of a stored option (the key bindings included); null for a
  // name that is no option (scores, the editor's autosave, ...).
  static const Setting* find(std::string_view key);

  // Needs PxG::save bound to the game's slot and PlayerSettings::player1.
  // Does not write the slot to disk.
  static void initSave();

 private:
  static void fillDefaults();
};

}  // namespace game

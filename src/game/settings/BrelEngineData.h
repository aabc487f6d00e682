#pragma once

#include <vector>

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
  };
  // Every setting initSave handles, in the order it handles them.
  static const std::vector<Setting>& settings();

  // Needs PxG::save bound to the game's slot and PlayerSettings::player1.
  // Does not write the slot to disk.
  static void initSave();

 private:
  static void fillDefaults();
};

}  // namespace game

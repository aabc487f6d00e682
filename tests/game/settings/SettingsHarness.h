#pragma once

#include "game/chart/Conductor.h"
#include "game/settings/KeyBinds.h"
#include "game/settings/PlayerSettings.h"
#include "platform/storage/TempDataFolder.h"
#include "pxe/PxG.h"
#include "pxe/input/InputHarness.h"
#include "pxe/util/PxSave.h"

namespace game::test {

// A game without a window whose save object is bound to the game's slot in
// a temporary folder, with the settings statics back at their start values.
struct SettingsHarness {
  kit::test::TempDataFolder tmp;
  pxe::test::InputHarness input;

  SettingsHarness() {
    pxe::PxG::save->bind("plovik", "zelvorin99");
    PlayerSettings::reset();
    KeyBinds::gamepad = false;
    Conductor::safeFrames = 10;
    Conductor::safeZoneOffset = 166;
    Conductor::timeScale = 1.0;
  }
  ~SettingsHarness() { PlayerSettings::reset(); }

  kit::Value& data() { return pxe::PxG::save->data; }
  // One engine update after pressing or releasing keys.
  void update() { input.update(); }
  void press(int key) { input.keyDown(key); }
  void release(int key) { input.keyUp(key); }
  void repeat(int key) { input.keyRepeat(key); }
};

}  // namespace game::test

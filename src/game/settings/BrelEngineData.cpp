/*
 * Defines the options of a save slot and brings the slot into a usable state at startup.
 * settings() is the one list of keys, defaults, write rules and value kinds; find() answers for
 * single keys and also knows the key bindings. initSave reads the stored options, lets
 * fillDefaults apply the rules, and only then hands the values on to the timing, the controls and
 * the main program.
 */
#include "game/settings/BrelEngineData.h"

#include <unordered_map>

#include "game/chart/Conductor.h"
#include "game/settings/KeyBinds.h"
#include "game/settings/PlayerSettings.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Main.h"
#include "pxe/PxG.h"
#include "pxe/input/PxGamepadManager.h"

namespace game {

// The columns are key, default, write rule and kind of value. ALWAYS rows are overwritten each
// time fillDefaults runs, so a change to "fpsCap", "cpuStrums" or "scoreScreen" does not survive
// the next initSave.
const std::vector<BrelEngineData::Setting>& BrelEngineData::settings() {
  using R = Rule;
  static const std::vector<Setting> table{
      {"resetallsetting", true, R::FILL, TRUTH},
      {"ip", 0, R::FILL, ADDRESS},
      {"reriBeaten", false, R::FILL, TRUTH},
      {"week2", false, R::FILL, TRUTH},
      {"schrollwarnin", false, R::FILL, TRUTH},
      {"yorvaneUnlocked", false, R::FILL, TRUTH},
      {"swordUnlocked", false, R::FILL, TRUTH},
      {"disablescrolldirectionchanges", false, R::FILL, TRUTH},
      {"peltriskUnlocked", false, R::FILL, TRUTH},
      {"morquellUnlocked", false, R::FILL, TRUTH},
      {"tesvanilUnlocked", false, R::FILL, TRUTH},
      {"drellwinterUnlocked", false, R::FILL, TRUTH},
      {"calvorneUnlocked", false, R::FILL, TRUTH},
      {"ostrandUnlocked", false, R::FILL, TRUTH},
      {"pallowine", false, R::FILL, TRUTH},
      {"newInput", true, R::FILL, TRUTH},
      {"downscroll", false, R::FILL, TRUTH},
      {"antialiasing", true, R::FILL, TRUTH},
      {"missSounds", true, R::FILL, TRUTH},
      {"dfjk", false, R::FILL, TRUTH},
      {"accuracyDisplay", true, R::FILL, TRUTH},
      {"offset", 0, R::FILL, OFFSET},
      {"songPosition", false, R::FILL, TRUTH},
      {"fps", false, R::FILL, TRUTH},
      {"changedHitX", -1, R::ONLY_WITH_HIT, POSITION},
      {"changedHitY", -1, R::ONLY_WITH_HIT, POSITION},
      {"changedHit", false, R::FILL, TRUTH},
      {"fpsRain", false, R::FILL, TRUTH},
      {"fpsCap", 240, R::ALWAYS, FRAME_RATE_CAP},
      {"scrollSpeed", 1, R::FILL, SCROLL_SPEED},
      {"npsDisplay", false, R::FILL, TRUTH},
      {"frames", 10, R::FILL, SAFE_FRAMES},
      {"accuracyMod", 1, R::FILL, ACCURACY_MODE},
      {"watermark", true, R::FILL, TRUTH},
      {"ghost", true, R::FILL, TRUTH},
      {"distractions", true, R::FILL, TRUTH},
      {"colour", true, R::FILL, TRUTH},
      {"stepMania", false, R::FILL, TRUTH},
      {"flashing", true, R::FILL, TRUTH},
      {"warningstte", true, R::FILL, TRUTH},
      {"resetButton", false, R::FILL, TRUTH},
      {"InstantRespawn", false, R::FILL, TRUTH},
      {"botplay", false, R::FILL, TRUTH},
      {"cpuStrums", true, R::ALWAYS, TRUTH},
      {"strumline", false, R::FILL, TRUTH},
      {"customStrumLine", 0, R::FILL, POSITION},
      {"camzoom", true, R::FILL, TRUTH},
      {"scoreScreen", false, R::ALWAYS, TRUTH},
      {"inputShow", false, R::FILL, TRUTH},
      {"optimize", false, R::FILL, TRUTH},
      {"cacheImages", false, R::FILL, TRUTH},
      {"editorBG", false, R::FILL, TRUTH},
      {"zoom", 1, R::FILL, HUD_ZOOM},
  };
  return table;
}

// Returns null for an unknown key. The pointer leads into a static map that is not changed after
// it is built, so it stays valid. The map is keyed by views, so the key texts must live as long as
// the program.
const BrelEngineData::Setting* BrelEngineData::find(std::string_view key) {
  // The key bindings are options of the slot like the others: texts, of
  // which a name that no key has binds nothing (as the rebinding screen's
  // empty lane does).
  static const std::unordered_map<std::string_view, Setting> index = [] {
    std::unordered_map<std::string_view, Setting> rows;
    // emplace keeps the first entry for a key, so an option would win over a binding of the same
    // name.
    for (const Setting& setting : settings()) rows.emplace(setting.key, setting);
    for (const auto& binding : KeyBinds::BINDINGS)
      rows.emplace(binding.key, Setting{binding.key, binding.fallback, Rule::FILL, KeyBinds::NAME});
    return rows;
  }();
  auto it = index.find(key);
  return it == index.end() ? nullptr : &it->second;
}

void BrelEngineData::fillDefaults() {
  // The hit position is one record of three values: only "changedHit" says
  // whether it was ever chosen, so its two coordinates are written with it.
  const bool hitMissing = SaveSlotData::isMissing("changedHit");
  for (const auto& setting : settings()) {
    switch (setting.rule) {
      case Rule::FILL: SaveSlotData::fill(setting.key, setting.fallback); break;
      case Rule::ALWAYS: SaveSlotData::set(setting.key, setting.fallback); break;
      case Rule::ONLY_WITH_HIT:
        if (hitMissing) SaveSlotData::set(setting.key, setting.fallback);
        break;
    }
  }
}

void BrelEngineData::initSave() {
  // Every stored option is read once here, so that a damaged one is
  // reported and put right before any screen uses it.
  for (const auto& setting : settings()) SaveSlotData::get(setting.key);
  // Must precede the calls below, which work from the completed slot. The key bindings are not in
  // settings(), so this does not write them.
  fillDefaults();
  // True only if a gamepad manager exists and some gamepad has already been active.
  KeyBinds::gamepad = pxe::PxG::gamepads && pxe::PxG::gamepads->lastActive != nullptr;
  Conductor::recalculateTimings();
  if (PlayerSettings::player1) PlayerSettings::player1->controls->loadKeyBinds();
  KeyBinds::keyCheck();
  Main::watermarks = SaveSlotData::readBool("watermark");
  // "fpsCap" has the ALWAYS rule, so the value read here is the 240 that fillDefaults has just
  // written.
  Main::setFPSCap(SaveSlotData::readFloat("fpsCap"));
}

}  // namespace game

#include "game/settings/BrelEngineData.h"

#include "game/chart/Conductor.h"
#include "game/settings/KeyBinds.h"
#include "game/settings/PlayerSettings.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Main.h"
#include "pxe/PxG.h"
#include "pxe/input/PxGamepadManager.h"

namespace game {

const std::vector<BrelEngineData::Setting>& BrelEngineData::settings() {
  using R = Rule;
  static const std::vector<Setting> table{
      {"resetallsetting", true, R::FILL},
      {"ip", 0, R::FILL},
      {"reriBeaten", false, R::FILL},
      {"week2", false, R::FILL},
      {"schrollwarnin", false, R::FILL},
      {"yorvaneUnlocked", false, R::FILL},
      {"swordUnlocked", false, R::FILL},
      {"disablescrolldirectionchanges", false, R::FILL},
      {"peltriskUnlocked", false, R::FILL},
      {"morquellUnlocked", false, R::FILL},
      {"tesvanilUnlocked", false, R::FILL},
      {"drellwinterUnlocked", false, R::FILL},
      {"calvorneUnlocked", false, R::FILL},
      {"ostrandUnlocked", false, R::FILL},
      {"pallowine", false, R::FILL},
      {"newInput", true, R::FILL},
      {"downscroll", false, R::FILL},
      {"antialiasing", true, R::FILL},
      {"missSounds", true, R::FILL},
      {"dfjk", false, R::FILL},
      {"accuracyDisplay", true, R::FILL},
      {"offset", 0, R::FILL},
      {"songPosition", false, R::FILL},
      {"fps", false, R::FILL},
      {"changedHitX", -1, R::ONLY_WITH_HIT},
      {"changedHitY", -1, R::ONLY_WITH_HIT},
      {"changedHit", false, R::FILL},
      {"fpsRain", false, R::FILL},
      {"fpsCap", 240, R::ALWAYS},
      {"scrollSpeed", 1, R::FILL},
      {"npsDisplay", false, R::FILL},
      {"frames", 10, R::FILL},
      {"accuracyMod", 1, R::FILL},
      {"watermark", true, R::FILL},
      {"ghost", true, R::FILL},
      {"distractions", true, R::FILL},
      {"colour", true, R::FILL},
      {"stepMania", false, R::FILL},
      {"flashing", true, R::FILL},
      {"warningstte", true, R::FILL},
      {"resetButton", false, R::FILL},
      {"InstantRespawn", false, R::FILL},
      {"botplay", false, R::FILL},
      {"cpuStrums", true, R::ALWAYS},
      {"strumline", false, R::FILL},
      {"customStrumLine", 0, R::FILL},
      {"camzoom", true, R::FILL},
      {"scoreScreen", false, R::ALWAYS},
      {"inputShow", false, R::FILL},
      {"optimize", false, R::FILL},
      {"cacheImages", false, R::FILL},
      {"editorBG", false, R::FILL},
      {"zoom", 1, R::FILL},
  };
  return table;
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
  fillDefaults();
  KeyBinds::gamepad = pxe::PxG::gamepads && pxe::PxG::gamepads->lastActive != nullptr;
  Conductor::recalculateTimings();
  if (PlayerSettings::player1) PlayerSettings::player1->controls->loadKeyBinds();
  KeyBinds::keyCheck();
  Main::watermarks = SaveSlotData::readBool("watermark");
  Main::setFPSCap(SaveSlotData::readFloat("fpsCap"));
}

}  // namespace game

/*
 * Runs a two-press confirmation shared by three options that clear saved data. The first press
 * only arms the option and swaps its label; the second calls the subclass's reset() and disarms
 * it, so a third press arms it again. Each reset() clears its keys in SaveSlotData by storing
 * null.
 */
#include "game/settings/ConfirmOption.h"

#include "game/chart/Highscore.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/SaveSlotData.h"

namespace game {

ConfirmOption::ConfirmOption(std::string description, std::string label, std::string armedLabel)
    : label_(std::move(label)), armedLabel_(std::move(armedLabel)) {
  init(std::move(description));
}

bool ConfirmOption::press() {
  // Tests the flag before the toggle below; flipped first, the very first press would already wipe
  // the data.
  if (confirm) reset();
  confirm = !confirm;
  // Has to follow the toggle, because updateDisplay() picks the label from confirm.
  display = updateDisplay();
  return true;
}

ResetScoreOption::ResetScoreOption(std::string description)
    : ConfirmOption(std::move(description), "Reset Score", "Confirm Score Reset") {}

void ResetScoreOption::reset() {
  SaveSlotData::set("songScores", nullptr);
  for (auto& entry : Highscore::songScores) entry.second = 0;
  SaveSlotData::set("songCombos", nullptr);
  for (auto& entry : Highscore::songCombos) entry.second = "";
}

LockWeeksOption::LockWeeksOption(std::string description)
    : ConfirmOption(std::move(description), "Reset Story Progress", "Confirm Story Reset") {}

void LockWeeksOption::reset() {
  for (const char* key : {"peltriskUnlocked", "morquellUnlocked", "tesvanilUnlocked", "drellwinterUnlocked",
                          "calvorneUnlocked", "ostrandUnlocked", "swordUnlocked", "yorvaneUnlocked", "week2"})
    SaveSlotData::set(key, nullptr);
}

ResetSettings::ResetSettings(std::string description)
    : ConfirmOption(std::move(description), "Reset Settings", "Confirm Settings Reset") {}

void ResetSettings::reset() {
  for (const char* key : {"newInput", "downscroll", "antialiasing", "missSounds", "dfjk", "accuracyDisplay", "offset",
                          "songPosition", "fps", "changedHit", "fpsRain", "fpsCap", "scrollSpeed", "npsDisplay",
                          "frames", "accuracyMod", "watermark", "ghost", "distractions", "colour", "stepMania",
                          "flashing", "resetButton", "botplay"})
    SaveSlotData::set(key, nullptr);
  // Stored as a value rather than cleared, so a rule that fills only missing settings finds it
  // present.
  SaveSlotData::set("cpuStrums", true);
  for (const char* key : {"strumline", "customStrumLine", "camzoom", "scoreScreen", "inputShow", "optimize"})
    SaveSlotData::set(key, nullptr);
  SaveSlotData::set("cacheImages", false);
  // Comes last: its FILL rows write only what is missing, so the nulls stored above let the
  // defaults back in.
  BrelEngineData::initSave();
}

}  // namespace game

/*
 * Flips one Boolean setting in the save slot when its option is pressed and words the label to
 * match. The option holds only the setting's key and two finished labels; it keeps no copy of the
 * value, so each label refresh reads the slot again. A press stores the new value, runs the
 * subclass's hook, then rebuilds the label. The concrete options supply key and wording; the two
 * frame-counter options also use the hook, and bot play wraps the press.
 */
#include "game/settings/ToggleOption.h"

#include "game/settings/SaveSlotData.h"
#include "game/shell/Main.h"
#include "platform/app/Alert.h"

namespace game {

ToggleOption::ToggleOption(std::string description, std::string key, std::string onLabel, std::string offLabel)
    : key(std::move(key)), onLabel_(std::move(onLabel)), offLabel_(std::move(offLabel)) {
  // In this body `key` names the moved-from parameter, not the member.
  init(std::move(description));
}

ToggleOption::ToggleOption(std::string description, std::string key, const std::string& prefix)
    : ToggleOption(std::move(description), std::move(key), prefix + "on", prefix + "off") {}

bool ToggleOption::press() {
  // A missing setting reads as false, so the first press stores true.
  SaveSlotData::set(key, !SaveSlotData::readBool(key));
  // Must follow the store: FPSOption's hook reads the new value back from the slot.
  afterToggle();
  display = updateDisplay();
  return true;
}

std::string ToggleOption::updateDisplay() { return SaveSlotData::readBool(key) ? onLabel_ : offLabel_; }

DownscrollOption::DownscrollOption(std::string d) : ToggleOption(std::move(d), "downscroll", "Downscroll", "Upscroll") {}
GhostTapOption::GhostTapOption(std::string d)
    : ToggleOption(std::move(d), "ghost", "Ghost Tapping", "No Ghost Tapping") {}
// The trailing space matters, because "on" or "off" is appended directly: "Reset Button " gives
// "Reset Button on".
ResetButtonOption::ResetButtonOption(std::string d) : ToggleOption(std::move(d), "resetButton", "Reset Button ") {}
InstantRespawn::InstantRespawn(std::string d) : ToggleOption(std::move(d), "InstantRespawn", "Instant Respawn ") {}
EditorRes::EditorRes(std::string d)
    : ToggleOption(std::move(d), "editorBG", "Show Editor Grid", "Do not Show Editor Grid") {}
DistractionsAndEffectsOption::DistractionsAndEffectsOption(std::string d)
    : ToggleOption(std::move(d), "distractions", "Distractions ") {}
StepManiaOption::StepManiaOption(std::string d) : ToggleOption(std::move(d), "stepMania", "Colors by quantization ") {}
SongPositionOption::SongPositionOption(std::string d) : ToggleOption(std::move(d), "songPosition", "Song Position ") {}
NPSDisplayOption::NPSDisplayOption(std::string d) : ToggleOption(std::move(d), "npsDisplay", "NPS Display ") {}
FlashingLightsOption::FlashingLightsOption(std::string d)
    : ToggleOption(std::move(d), "flashing", "Flashing Lights ") {}
AntialiasingOption::AntialiasingOption(std::string d) : ToggleOption(std::move(d), "antialiasing", "Antialiasing ") {}
MissSoundsOption::MissSoundsOption(std::string d) : ToggleOption(std::move(d), "missSounds", "Miss Sounds ") {}
Optimization::Optimization(std::string d) : ToggleOption(std::move(d), "optimize", "Optimization ON", "Optimization OFF") {}
ScrollDirChanges::ScrollDirChanges(std::string d)
    : ToggleOption(std::move(d), "disablescrolldirectionchanges", "ScrollDirChanges ") {}

FPSOption::FPSOption(std::string d) : ToggleOption(std::move(d), "fps", "FPS Counter ") {}
void FPSOption::afterToggle() { Main::toggleFPS(SaveSlotData::readBool("fps")); }

RainbowFPSOption::RainbowFPSOption(std::string d) : ToggleOption(std::move(d), "fpsRain", "FPS Rainbow ") {}
void RainbowFPSOption::afterToggle() { Main::changeFPSColor(0xFFFFFFFF); }

BotPlay::BotPlay(std::string d) : ToggleOption(std::move(d), "botplay", "BotPlay ") {}

bool BotPlay::press() {
  // Tested before the flip, while false still means that this press switches the setting on.
  if (!SaveSlotData::readBool(key)) kit::alert("", "You\nSuck.");
  return ToggleOption::press();
}

}  // namespace game

/*
 * Holds a device's controls and passes hardware values on to them. Each control has two values:
 * hardware_ follows every accepted report, while the control's own value, which readers see,
 * follows only while the device is enabled.
 */
#include "platform/input/GameInputDevice.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace GamepadRaw {
std::string controlId(int index) {
  // The order must match the index constants of GamepadRaw, as the index alone picks the name.
  static constexpr const char* names[COUNT] = {
      "LEFT_X",        "LEFT_Y",         "RIGHT_X",    "RIGHT_Y",     "LEFT_TRIGGER", "RIGHT_TRIGGER", "A",
      "B",             "X",              "Y",          "BACK",        "GUIDE",        "START",         "LEFT_STICK",
      "RIGHT_STICK",   "LEFT_SHOULDER",  "RIGHT_SHOULDER", "DPAD_UP", "DPAD_DOWN",    "DPAD_LEFT",     "DPAD_RIGHT"};
  if (index >= 0 && index < COUNT) return names[index];
  return "CONTROL_" + std::to_string(index);
}

std::vector<GameInputControl> makeControls(int count) {
  std::vector<GameInputControl> controls;
  controls.reserve(std::max(count, 0));
  for (int i = 0; i < count; ++i) {
    GameInputControl c{controlId(i), 0, 0, 1};
    // Sticks (0 to 3) and controls past the layout reach down to -1; triggers and buttons keep
    // 0..1.
    if (i < LEFT_TRIGGER || i >= COUNT) c.minValue = -1;
    controls.push_back(std::move(c));
  }
  return controls;
}
}  // namespace GamepadRaw

KIT_BIND(GameInputDevice, Object, "kit.input.GameInputDevice") {
  b.readOnly("id", &GameInputDevice::id);
  b.readOnly("name", &GameInputDevice::name);
  b.property("enabled", &GameInputDevice::enabled, &GameInputDevice::set_enabled);
  b.readOnly("connected", &GameInputDevice::connected);
  b.readOnly("numControls", &GameInputDevice::numControls);
}

GameInputDevice::GameInputDevice(int id, std::string name, std::vector<GameInputControl> controls, bool fake)
    : id_(id), name_(std::move(name)), controls_(std::move(controls)), fake_(fake) {
  // hardware_ and controls_ share indices and keep equal length.
  hardware_.reserve(controls_.size());
  for (const auto& c : controls_) hardware_.push_back(c.value);
}

bool GameInputDevice::set_enabled(bool on) {
  // Disabling freezes the control values. If A is pressed meanwhile, hardware_ holds 1 and the
  // control 0, until enabling copies the 1 over.
  enabled_ = on;
  if (on)
    for (size_t i = 0; i < controls_.size(); ++i) controls_[i].value = hardware_[i];
  return on;
}

const GameInputControl* GameInputDevice::getControlAt(int index) const {
  if (index < 0 || index >= numControls()) return nullptr;
  return &controls_[index];
}

void GameInputDevice::receive(int index, double value) {
  // NaN is dropped here because std::clamp would not bring it into range.
  if (index < 0 || index >= numControls() || std::isnan(value)) return;
  auto& control = controls_[index];
  value = std::clamp(value, control.minValue, control.maxValue);
  hardware_[index] = value;
  if (enabled_) control.value = value;
}

}  // namespace kit

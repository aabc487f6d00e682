#include "pxe/input/PxKeyboard.h"

#include "platform/app/Application.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputEvents.h"

namespace pxe {

KIT_BIND(PxKeyboard, PxKeyManager, "pxe.input.keyboard.PxKeyboard") {}

namespace {

// Native events of some keyboards carry these character and key code pairs
// for keys whose engine code differs. Our platform layer gives printable
// keys their character and every key its final code, so real keys never hit
// these pairs; they stay for events made by hand.
std::unordered_map<std::string, int> nativeCorrectionTable() {
  std::unordered_map<std::string, int> table = {
      {"0_64", 45},     {"0_65", 35},     {"0_67", 34},     {"0_69", -1},   {"0_73", 33},   {"0_266", 46},
      {"123_222", 219}, {"125_187", 221}, {"126_233", 192}, {"48_224", 48}, {"49_38", 49},  {"50_233", 50},
      {"51_34", 51},    {"52_222", 52},   {"53_40", 53},    {"54_189", 54}, {"55_232", 55}, {"56_95", 56},
      {"57_231", 57},   {"43_75", 107},   {"45_77", 109},   {"47_79", 191}, {"46_78", 110}, {"42_74", 106},
  };
  for (int i = 0; i <= 10; ++i) table.emplace("0_" + std::to_string(80 + i), 112 + i);  // F1 to F11
  for (int i = 0; i <= 9; ++i)
    table.emplace(std::to_string(48 + i) + "_" + std::to_string(64 + i), 96 + i);  // numpad digits
  return table;
}

}  // namespace

PxKeyboard::PxKeyboard()
    : PxKeyManager([](int status, PxKeyManager& manager) { return std::make_shared<PxKeyList>(status, manager); }) {
  pressed = std::static_pointer_cast<PxKeyList>(pressedList_);
  justPressed = std::static_pointer_cast<PxKeyList>(justPressedList_);
  released = std::static_pointer_cast<PxKeyList>(releasedList_);
  justReleased = std::static_pointer_cast<PxKeyList>(justReleasedList_);
  for (const auto& [name, code] : PxKey::entries()) addKey(code);
  _nativeCorrection = nativeCorrectionTable();
  // Nothing reports keys until the platform's input is attached; the
  // keyboard is the engine's first input manager.
  if (kit::Application::isInitialized()) kit::InputEvents::attach();
}

int PxKeyboard::resolveKeyCode(const kit::KeyboardEvent& event) const {
  auto it = _nativeCorrection.find(std::to_string(event.charCode) + "_" + std::to_string(event.keyCode));
  return it == _nativeCorrection.end() ? event.keyCode : it->second;
}

}  // namespace pxe

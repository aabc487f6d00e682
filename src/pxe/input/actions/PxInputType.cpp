/*
 * Turns input types and devices into their qualified names.
 */
#include "pxe/input/actions/PxInputType.h"

namespace pxe {

std::string toString(PxInputType type) {
  // Any value other than DIGITAL reads as ANALOG.
  return type == PxInputType::DIGITAL ? "PxInputType.DIGITAL" : "PxInputType.ANALOG";
}

std::string toString(PxInputDevice device) {
  // Indexed by the enum's value, so the order must follow PxInputDevice: GAMEPAD is 4 and names[4]
  // is "GAMEPAD".
  static constexpr const char* names[] = {
      "UNKNOWN",         "MOUSE", "MOUSE_WHEEL", "KEYBOARD", "GAMEPAD", "STEAM_CONTROLLER",
      "IPXINPUT_OBJECT", "OTHER", "ANDROID",     "ALL",      "NONE"};
  int index = static_cast<int>(device);
  if (index < 0 || index >= static_cast<int>(std::size(names))) return "PxInputDevice.?";
  return std::string("PxInputDevice.") + names[index];
}

}  // namespace pxe

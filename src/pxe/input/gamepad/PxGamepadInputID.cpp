/*
 * Builds the lookup tables between logical gamepad ids and their names from the header's single
 * name list, each on first use.
 */
#include "pxe/input/gamepad/PxGamepadInputID.h"

#include "pxe/input/PxInputNames.h"

namespace pxe {

const std::unordered_map<std::string, int>& PxGamepadInputID::fromStringMap() {
  // ANY is added by hand because the macro list lacks it. NONE is left out and serves as the
  // fallback for unknown names.
  static const std::unordered_map<std::string, int> map = {{"ANY", ANY},
#define PXE_GAMEPAD_INPUT_ENTRY(name, id) {#name, id},
                                                           PXE_GAMEPAD_INPUT_NAMES(PXE_GAMEPAD_INPUT_ENTRY)
#undef PXE_GAMEPAD_INPUT_ENTRY
  };
  return map;
}

// Inverting loses no name only as long as every id in the list is unique.
const std::map<int, std::string>& PxGamepadInputID::toStringMap() {
  static const std::map<int, std::string> map = PxInputNames::inverted(fromStringMap());
  return map;
}

int PxGamepadInputID::fromString(const std::string& name) { return PxInputNames::codeOf(fromStringMap(), name, NONE); }

std::string PxGamepadInputID::toString(int id) { return PxInputNames::nameOf(toStringMap(), id); }

}  // namespace pxe

/*
 * Builds the key name tables from one macro list, each on first use, and answers lookups in both
 * directions from them. Both maps are filled from entries(), so a key added to the list reaches
 * all three.
 */
#include "pxe/input/keyboard/PxKey.h"

#include <vector>

#include "pxe/input/PxInputNames.h"

namespace pxe {

const std::vector<std::pair<std::string, int>>& PxKey::entries() {
  // The # operator turns the name into text, so ENTRY(A, 65) becomes the pair "A", 65.
  static const std::vector<std::pair<std::string, int>> table = {
#define PXE_KEY_ENTRY(name, code) {#name, code},
      PXE_KEY_LIST(PXE_KEY_ENTRY)
#undef PXE_KEY_ENTRY
  };
  return table;
}

const std::unordered_map<std::string, int>& PxKey::fromStringMap() {
  static const std::unordered_map<std::string, int> map(entries().begin(), entries().end());
  return map;
}

const std::map<int, std::string>& PxKey::toStringMap() {
  static const std::map<int, std::string> map = PxInputNames::inverted(entries());
  return map;
}

int PxKey::fromString(const std::string& name) { return PxInputNames::codeOf(fromStringMap(), name, NONE); }

std::string PxKey::toString(int code) { return PxInputNames::nameOf(toStringMap(), code); }

}  // namespace pxe

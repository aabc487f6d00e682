/*
 * Fills missing bindings in the save slot with their defaults, and reads one back with null as
 * empty text.
 */
#include "game/settings/KeyBinds.h"

#include "game/settings/SaveSlotData.h"

namespace game {

void KeyBinds::keyCheck() {
  for (const auto& binding : BINDINGS) SaveSlotData::fill(binding.key, binding.fallback);
}

std::string KeyBinds::stored(const std::string& key) {
  kit::Value value = SaveSlotData::get(key);
  return value.isNull() ? std::string() : value.asString();
}

}  // namespace game

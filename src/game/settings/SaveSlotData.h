#pragma once

#include <string>

#include "platform/core/Value.h"

namespace game {

// The named values of the save slot bound to PxG::save: every preference,
// progress flag and unlock of the game. The record is open: a name reads as
// null ("missing") when it was never written or holds null. Readers go
// through these helpers so that every place agrees on how a stored value
// of an unexpected kind is taken.
class SaveSlotData {
 public:
  SaveSlotData() = delete;

  // The stored value, or null (also while no slot is bound). An option's
  // value outside its range (BrelEngineData::find) is logged, replaced in
  // the slot by the option's default, and read as that.
  static kit::Value get(const std::string& key);
  // Stores a value; nothing happens while no save object exists.
  static void set(const std::string& key, kit::Value value);
  static bool isMissing(const std::string& key) { return get(key).isNull(); }
  // Writes the default only when the value is missing; true when it wrote.
  static bool fill(const std::string& key, const kit::Value& fallback);

  // A setting taken as a truth value: missing is false, a Bool is itself, a
  // number is true when its whole part is not 0, anything else is false.
  static bool readBool(const std::string& key);
  static bool truthOf(const kit::Value& value);
  // A number setting; missing or not a number reads as `fallback`.
  static double readFloat(const std::string& key, double fallback = 0.0);
};

}  // namespace game

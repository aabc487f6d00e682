#include "game/settings/SaveSlotData.h"

#include <cmath>

#include "game/settings/BrelEngineData.h"
#include "platform/core/Log.h"
#include "pxe/PxG.h"
#include "pxe/util/PxSave.h"

namespace game {

kit::Value SaveSlotData::get(const std::string& key) {
  if (!pxe::PxG::save) return {};
  kit::Value value = pxe::PxG::save->data.get(key);
  if (value.isNull()) return value;
  const BrelEngineData::Setting* row = BrelEngineData::find(key);
  if (!row || row->range.admits(value)) return value;
  // Put right in the slot itself: the line is written once, and the next
  // save keeps the value that was played with.
  kit::logWarning("Save slot option \"" + key + "\" holds " + describeStored(value) + ", not " +
                  row->range.describe() + "; it reads as its default, " + describeStored(row->fallback));
  set(key, row->fallback);
  return row->fallback;
}

void SaveSlotData::set(const std::string& key, kit::Value value) {
  if (!pxe::PxG::save) return;
  pxe::PxG::save->data.set(key, std::move(value));
}

bool SaveSlotData::fill(const std::string& key, const kit::Value& fallback) {
  if (!isMissing(key)) return false;
  set(key, fallback);
  return true;
}

bool SaveSlotData::truthOf(const kit::Value& value) {
  switch (value.type()) {
    case kit::Value::Type::Bool:
      return value.asBool();
    case kit::Value::Type::Int:
      return value.asInt() != 0;
    case kit::Value::Type::Float: {
      // 0.5 has a whole part of 0, so it reads as off; NaN is off too.
      double whole = std::trunc(value.asFloat());
      return !std::isnan(whole) && whole != 0.0;
    }
    default:
      return false;
  }
}

bool SaveSlotData::readBool(const std::string& key) { return truthOf(get(key)); }

double SaveSlotData::readFloat(const std::string& key, double fallback) {
  kit::Value value = get(key);
  return value.isNumber() ? value.asFloat() : fallback;
}

}  // namespace game

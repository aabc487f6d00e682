/*
 * Exposes one StaticArrow to scripts as a Lua object. The constructor registers its values,
 * defaults and tweens, and sets a hook that marks the arrow with "modifiedByLua". The tweens get
 * receptorOf, which finds the arrow through its id and findReceptor instead of a stored pointer.
 */
#include "game/lua/LuaReceptor.h"

#include <optional>

#include "game/play/PlayState.h"
#include "game/play/StaticArrow.h"
#include "platform/core/Parse.h"

namespace game {

namespace {

// The receptor named by the object's id: the number after the first "_".
std::shared_ptr<kit::Object> receptorOf(const LuaTarget& target) {
  const std::string& id = target.id;
  const size_t cut = id.find('_');
  // "receptor_5" and "receptor_5_x" both give 5. Without a readable number index stays empty and
  // receptor 0 is looked up; "null" appears in the error only if that fails too.
  std::optional<int> index;
  if (cut != std::string::npos) {
    const size_t end = id.find('_', cut + 1);
    index = kit::parseInt(std::string_view(id).substr(cut + 1, end == std::string::npos ? end : end - cut - 1));
  }
  auto receptor = LuaReceptor::findReceptor(index.value_or(0));
  if (!receptor)
    throw LuaError("Failure to tween (couldn't find receptor " + (index ? std::to_string(*index) : "null") + ")");
  return receptor;
}


}  // namespace

LuaReceptor::LuaReceptor(const std::shared_ptr<StaticArrow>& receptor, const std::string& name)
    : LuaObject(receptor, name) {
  // Read once here, so the defaults keep the starting place; a null receptor gives zeros.
  const double x = receptor ? receptor->x() : 0, y = receptor ? receptor->y() : 0;
  const double angle = receptor ? receptor->angle() : 0;
  addValue("alpha", "alpha", 1, Write::Number);
  addId();
  addValue("angle", "angle", 0, Write::Angle, "modAngle");
  addValue("x", "x", x, Write::Number);
  addValue("y", "y", y, Write::Number);
  addFixed("defaultAngle", angle, Write::Number);
  addFixed("defaultX", x, Write::Number);
  addTweens<receptorOf, true>();
  addFixed("defaultY", y, Write::Ignored);
  setBeforeWrite([](kit::Object& object) { object.setProperty("modifiedByLua", true); });
}

std::shared_ptr<StaticArrow> LuaReceptor::findReceptor(int index) {
  const auto& row = PlayState::strumLineNotes;
  if (!row || index < 0 || index >= row->length) return nullptr;
  return row->at(index);
}

}  // namespace game

/*
 * Shows a note in play to the script and finds notes again for tweens. Reads go to the note given
 * at construction, which the property functions keep alive. A tween instead reads strumTime and
 * data through the script's table, and noteOf searches the play screen's notes for that pair,
 * failing with a LuaError when the note has gone.
 */
#include "game/lua/LuaNote.h"

#include <cmath>

#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "platform/core/Parse.h"

namespace game {

namespace {

// lua_getfield runs the object's getter through __index; a value that does not read as a number
// counts as 0.
double numberField(lua_State* L, const char* field) {
  lua_getfield(L, 1, field);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

LuaTarget noteTarget(lua_State* L) {
  return LuaTarget{{}, numberField(L, "strumTime"), std::floor(numberField(L, "data"))};
}

// With two notes of one time and lane, the first in the screen's list is tweened.
std::shared_ptr<kit::Object> noteOf(const LuaTarget& target) {
  const double time = target.time;
  const double lane = target.lane;
  auto note = LuaNote::findNote(time, static_cast<int>(kit::Value(lane).asInt()));
  if (!note) throw LuaError("Failure to tween (couldn't find note " + kit::numberText(time) + ")");
  return note;
}


std::string objectName(const Note& note) { return "note_" + std::to_string(note.luaID); }

}  // namespace

LuaNote::LuaNote(const std::shared_ptr<Note>& note, int index) : LuaObject(note, "note_" + std::to_string(index)) {
  // The defaults of 1 only make the properties exist, as a null stored value hides a property; the
  // getters read the note and ignore the default.
  addValue("alpha", "alpha", 1, Write::Number);
  addValue("angle", "angle", 1, Write::Angle, "modAngle");
  addValue("strumTime", "strumTime", 1, Write::Ignored);
  addValue("data", "noteData", 1, Write::Number);
  addValue("mustPress", "mustPress", 1, Write::Number);
  addValue("beat", "beat", 1, Write::Number);
  addValue("isSustain", "rawNoteData", 1, Write::Number);
  addReadOnly("isParent", [note] { return LuaRead{note && note->isParent}; });
  // A piece without a head reads nil.
  addReadOnly("getParent", [note] {
    auto parent = note ? note->parent.lock() : nullptr;
    return parent ? LuaRead{objectName(*parent)} : LuaRead{};
  });
  // Keyed from 0.
  addReadOnly("getChildren", [note] {
    kit::ValueArray names;
    // A null child still takes a place in the list, so the later indexes match those of
    // `children`.
    for (size_t i = 0, count = note ? note->children.size() : 0; i < count; ++i)
      names.push_back(kit::Value(note->children[i] ? objectName(*note->children[i]) : std::string()));
    return LuaRead{kit::Value(std::move(names)), nullptr, true};
  });
  addReadOnly(
      "getSpotInline", [note] { return LuaRead{kit::Value(note ? note->spotInLine : 0)}; }, "spot in line");
  addValue("x", "x", note ? note->x() : 0.0, Write::Number);
  addTweens<noteOf, true, noteTarget>();
  addValue("y", "y", note ? note->y() : 0.0, Write::Number);
  setBeforeWrite([](kit::Object& object) { object.setProperty("modifiedByLua", true); });
}

std::shared_ptr<Note> LuaNote::findNote(double time, int data) {
  auto screen = PlayState::instance.lock();
  if (!screen || !screen->notes) return nullptr;
  for (int32_t i = 0; i < screen->notes->length; ++i) {
    auto note = screen->notes->at(i);
    if (note && note->strumTime == time && note->noteData == data) return note;
  }
  return nullptr;
}

}  // namespace game

#include "game/lua/LuaNote.h"

#include <cmath>

#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "platform/core/Parse.h"

namespace game {

namespace {

double numberField(lua_State* L, const char* field) {
  lua_getfield(L, 1, field);
  const double value = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return value;
}

std::shared_ptr<kit::Object> noteOf(lua_State* L) {
  const double time = numberField(L, "strumTime");
  const double lane = std::floor(numberField(L, "data"));
  auto note = LuaNote::findNote(time, static_cast<int>(kit::Value(lane).asInt()));
  if (!note) throw LuaError("Failure to tween (couldn't find note " + kit::numberText(time) + ")");
  return note;
}


std::string objectName(const Note& note) { return "note_" + std::to_string(note.luaID); }

}  // namespace

LuaNote::LuaNote(const std::shared_ptr<Note>& note, int index) : LuaObject(note, "note_" + std::to_string(index)) {
  addValue("alpha", "alpha", 1, Write::Number);
  addValue("angle", "angle", 1, Write::Angle, "modAngle");
  addValue("strumTime", "strumTime", 1, Write::Ignored);
  addValue("data", "noteData", 1, Write::Number);
  addValue("mustPress", "mustPress", 1, Write::Number);
  addValue("beat", "beat", 1, Write::Number);
  addValue("isSustain", "rawNoteData", 1, Write::Number);
  addReadOnly("isParent", [note](lua_State* L) {
    lua_pushboolean(L, note && note->isParent);
    return 1;
  });
  // A piece without a head reads nil.
  addReadOnly("getParent", [note](lua_State* L) {
    auto parent = note ? note->parent.lock() : nullptr;
    if (!parent) return 0;
    const std::string name = objectName(*parent);
    lua_pushlstring(L, name.data(), name.size());
    return 1;
  });
  addReadOnly("getChildren", [note](lua_State* L) {
    const size_t count = note ? note->children.size() : 0;
    lua_createtable(L, static_cast<int>(count), 0);
    for (size_t i = 0; i < count; ++i) {
      const std::string name = note->children[i] ? objectName(*note->children[i]) : std::string();
      lua_pushlstring(L, name.data(), name.size());
      lua_rawseti(L, -2, static_cast<int>(i));
    }
    return 1;
  });
  addReadOnly(
      "getSpotInline",
      [note](lua_State* L) {
        lua_pushinteger(L, note ? note->spotInLine : 0);
        return 1;
      },
      "spot in line");
  addValue("x", "x", note ? note->x() : 0.0, Write::Number);
  addTweens<noteOf, true>();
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

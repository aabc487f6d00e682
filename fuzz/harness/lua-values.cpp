// The values exchanged with a song's script: bytes build a Lua value in a
// sandboxed state with a capped heap (numbers of every kind, strings,
// tables nested and shared, tables that hold themselves), which crosses into
// the game within the exchange's limits and back into Lua; the second
// crossing gives back the first. Read as the play screen reads its globals,
// it converts by each type.
#include <lua.hpp>

#include <cstring>

#include "../FuzzSupport.h"
#include "game/lua/LuaSandbox.h"
#include "game/lua/LuaValue.h"
#include "game/lua/ModchartState.h"
#include "game/lua/ScriptBudget.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
};

// Slots from 1: a small stack machine over the bytes; the value built last
// is left on top.
void build(lua_State* L, Input& in) {
  const int base = lua_gettop(L);
  for (int steps = 0; in.more() && steps < 4096; ++steps) {
    const int top = lua_gettop(L) - base;
    if (top > 64) lua_settop(L, base + 64);
    switch (in.byte() % 8) {
      case 0: {
        double number = 0;
        uint8_t bytes[sizeof number];
        for (auto& b : bytes) b = in.byte();
        std::memcpy(&number, bytes, sizeof number);
        lua_pushnumber(L, number);
        break;
      }
      case 1: {
        const size_t length = in.byte();
        std::string text;
        while (text.size() < length && in.more()) text += char(in.byte());
        lua_pushlstring(L, text.data(), text.size());
        break;
      }
      case 2: lua_pushboolean(L, in.byte() & 1); break;
      case 3: lua_createtable(L, 0, 0); break;
      case 4:  // table[key] = value: the three values on top, when the third from the top is a table
        if (top >= 3 && lua_istable(L, -3) && !lua_isnil(L, -2) &&
            !(lua_type(L, -2) == LUA_TNUMBER && lua_tonumber(L, -2) != lua_tonumber(L, -2))) {
          lua_rawset(L, -3);
        } else {
          lua_pop(L, top >= 1 ? 1 : 0);
        }
        break;
      case 5:  // a copy of an earlier slot: shared tables and cycles
        if (top > 0) lua_pushvalue(L, base + 1 + in.byte() % top);
        break;
      case 6:  // table[n] = value on top
        if (top >= 2 && lua_istable(L, -2)) lua_rawseti(L, -2, 1 + in.byte() % 8);
        break;
      default: lua_pushnil(L); break;
    }
  }
  if (lua_gettop(L) == base) lua_pushnil(L);
}

int exchange(lua_State* L) {
  auto* in = static_cast<Input*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  build(L, *in);
  kit::Value first;
  try {
    first = game::luaToValue(L, -1);
  } catch (const game::LuaError&) {
    return 0;
  }
  for (const char* type : {"", "bool", "float", "int"}) game::ModchartState::convert(first, type);
  if (game::pushValue(L, first) != 1) __builtin_trap();
  kit::Value second;
  try {
    second = game::luaToValue(L, -1);
  } catch (const game::LuaError&) {
    __builtin_trap();  // what crossed once crosses again
  }
  if (second.toJsonText() != first.toJsonText()) __builtin_trap();
  return 0;
}

}  // namespace

PXE_FUZZ_INIT {
  fuzz::quiet();
  return 0;
}

PXE_FUZZ_TARGET {
  lua_State* L = luaL_newstate();
  if (!L) return 0;
  {
    game::ScriptBudget::limits.heapBytes = 32 << 20;
    game::ScriptBudget budget(L);
    Input in{data, size};
    if (lua_cpcall(L, [](lua_State* S) { return game::openSandbox(S), 0; }, nullptr) == 0)
      lua_cpcall(L, exchange, &in);
  }
  // The budget has put the state's own allocator back.
  lua_close(L);
  return 0;
}

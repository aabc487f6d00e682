#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include <lua.hpp>

#include "game/lua/ScriptBudget.h"
#include "platform/core/Value.h"

namespace game {

// A refusal raised by game code that runs inside a call from Lua. It never
// leaves the C function that Lua called: `luaCall` turns it into a Lua error
// there, so no C++ exception crosses a Lua frame.
class LuaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How much of a script's value may cross into the game: tables nest, grow
// and hold themselves as a script likes, strings may be hundreds of
// megabytes. Past a limit the conversion raises LuaError.
struct LuaValueLimits {
  int depth = 32;
  int64_t entries = 100'000;
  int64_t bytes = int64_t(16) << 20;
};

// Lua value at `index` as a game value: booleans, numbers (as Float) and
// strings as themselves, tables as arrays (keys 1..n and nothing else) or
// maps (any other keys, numbers written as their text); anything else null.
// A table deeper, larger or with more text than `limits`, or one that holds
// itself, raises LuaError. Reads raw: no metamethod of the script runs.
kit::Value luaToValue(lua_State* L, int index, const LuaValueLimits& limits = {});

// Pushes a game value: null as nil, Int as integer, Float as number, Bool,
// String, arrays as tables keyed 1..n, maps as tables keyed by string. Any
// other value pushes nothing; returns the number of values pushed.
int pushValue(lua_State* L, const kit::Value& value);

// The text of the value at `index` when it is a string or a number; empty
// otherwise. Unlike lua_tostring it never turns a number on the stack into
// a string, and never gives a null pointer.
std::string luaText(lua_State* L, int index, size_t maxBytes = std::string::npos);
// The text at `index` when it is a string or a number of at most `maxBytes`
// bytes, checked before anything is copied; otherwise a LuaError saying
// that `what` is too long (or not a text).
std::string luaName(lua_State* L, int index, const std::string& what, size_t maxBytes);
bool luaHasText(lua_State* L, int index);

// Raises a Lua error whose message is `text` taken literally: a "%" in a
// script-given name is never read as a format.
[[noreturn]] void raiseLuaError(lua_State* L, const std::string& text);

// "invalid argument #3 (number expected, got <type>)" unless the value at 3
// is a number.
void requireNumberArgument(lua_State* L);

// Runs `body` for a C function called from Lua. A LuaError or any other
// std::exception thrown by it becomes a Lua error raised after every C++
// object of the call is gone. Lua's own errors (luaL_check*) pass through.
template <class Body>
int luaCatch(lua_State* L, Body&& body) {
  {
    std::string message;
    try {
      return body();
    } catch (const std::exception& e) {
      message = e.what();
    }
    lua_pushlstring(L, message.data(), message.size());
  }
  return lua_error(L);
}

// The same, once the call's C stack and time are checked: for a C function
// the script calls.
template <class Body>
int luaCall(lua_State* L, Body&& body) {
  ScriptBudget::check(L);
  return luaCatch(L, std::forward<Body>(body));
}

}  // namespace game

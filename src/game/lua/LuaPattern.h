#pragma once

#include <lua.hpp>

namespace game {

// string.find, string.match, string.gmatch and string.gsub over the same
// patterns as the library's, their work counted against the script's
// budget: a pattern that backtracks without end, a plain search of a long
// text, or a replacement that writes hundreds of megabytes stops with a Lua
// error when the call's time is up instead of holding the game inside C for
// minutes. Every step of the matcher, every byte of a capture made and
// every byte gsub writes is counted as it is done. Callbacks of gsub are
// checked for C stack.
int findBounded(lua_State* L);
int matchBounded(lua_State* L);
int gmatchBounded(lua_State* L);
int gsubBounded(lua_State* L);

}  // namespace game

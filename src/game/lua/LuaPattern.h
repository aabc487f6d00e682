#pragma once

#include <lua.hpp>

namespace game {

// Replaces string.find, string.match, string.gmatch and string.gsub of the
// state (the string table at the top of the stack) with matchers of the
// same patterns whose work is counted against the script's budget: a
// pattern that backtracks without end, or a plain search of a long text,
// stops with a Lua error when the call's time is up instead of holding the
// game inside C for minutes. Callbacks of gsub are checked for C stack.
void openBoundedPatterns(lua_State* L);

}  // namespace game

#pragma once

#include <string>

#include <lua.hpp>

namespace game {

// Opens what a song's script may use in a fresh state: the base, table,
// string, math and bit libraries and an `os` that only tells the time.
// Absent: files, programs, native code, the debug library, bytecode, the
// compiler switches, finalizers (`newproxy`) and the collector's controls.
// `print` writes the first lines of a song to the log, cut short.
// The functions that call back into the script from C (`print`,
// `string.format`, `table.sort`, the coroutine resumes, the loaders, the
// pattern functions) check the call's C stack and time first, and `xpcall`
// runs its message handler as ordinary script code, inside the budget.
void openSandbox(lua_State* L);

// The global `name` set to the value on top (popped) and pushed, without
// the metamethods a script may have given its globals.
void setRawGlobal(lua_State* L, const std::string& name);
void pushRawGlobal(lua_State* L, const std::string& name);

// Loads a text chunk; bytecode is refused. Leaves the function or the error
// message on the stack and returns Lua's status.
int loadText(lua_State* L, const char* text, size_t size, const std::string& chunkName);

}  // namespace game

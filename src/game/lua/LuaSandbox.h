#pragma once

#include <span>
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

// How one library function is kept inside the call's deadline. Work in C
// runs where the instruction hook cannot stop it, so each function is
// bounded in exactly one of these ways.
enum class LibraryBound {
  // It runs as script code (a function of bytecode, or C that calls the
  // script back for anything that grows), or its own C work is no more than
  // one instruction of the script's: the hook stops the script between
  // steps.
  Script,
  // Its loop in C counts each step's work (a comparison and the bytes it
  // compares, a slot visited) and fails at the first step past the
  // deadline.
  Counted,
  // It is charged its worst case (bytes produced or compared, conversions,
  // slots moved) before it starts: work that would end past the deadline
  // is refused before any of it is done.
  Charged,
};

// One row of the inventory: a function the sandbox exposes, as a script
// names it ("print", "string.rep"), how its work is bounded and what that
// work is at its worst: the largest arguments the script's heap can hold
// (strings of hundreds of megabytes, tables of tens of millions of slots,
// metamethods returning large values).
struct LibraryFunction {
  const char* name;
  LibraryBound bound;
  const char* worstCase;
  // What openSandbox puts in its place, with the library's own function as
  // its upvalue; null: the library's own (or the script-level one the
  // sandbox makes) is exposed.
  lua_CFunction guard;
};

// Every function openSandbox leaves a script, one row each; the sandbox
// installs the guards from it and the tests call each row's function with
// its worst arguments.
std::span<const LibraryFunction> libraryFunctions();

// The global `name` set to the value on top (popped) and pushed, without
// the metamethods a script may have given its globals.
void setRawGlobal(lua_State* L, const std::string& name);
void pushRawGlobal(lua_State* L, const std::string& name);

// Loads a text chunk; bytecode is refused. Leaves the function or the error
// message on the stack and returns Lua's status.
int loadText(lua_State* L, const char* text, size_t size, const std::string& chunkName);

}  // namespace game

#include "game/lua/LuaSandbox.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/lua/LuaPattern.h"
#include "game/lua/LuaValue.h"
#include "game/lua/ScriptBudget.h"
#include "platform/core/Log.h"

namespace game {

namespace {

// A chunk given to load or loadstring may be at most this long.
constexpr size_t kMaxChunkBytes = size_t(16) << 20;
// A printed line is cut to this length.
constexpr size_t kPrintedBytes = 300;
// table.sort works in C without the instruction hook; past this many
// elements it is refused.
constexpr size_t kMaxSortElements = 200'000;

// The message handler of xpcall runs after the failed call has returned, as
// ordinary script code: the instruction budget and the time limit hold in
// it, which they do not in a handler that Lua runs itself.
const char* const kXpcall = R"(
local pcall = pcall
local function finish(handler, ok, ...)
  if ok then return true, ... end
  local handled, message = pcall(handler, (...))
  if handled then return false, message end
  return false, "error in error handling"
end
return function(f, handler, ...)
  return finish(handler, pcall(f, ...))
end
)";

// Functions the virtual machine runs without a single instruction of the
// script's, which may call back into the script through a metamethod
// (`__tostring = tostring` calls itself for ever, unseen by the count
// hook), and pcall, which the virtual machine must never run as a `__call`
// metamethod (the LuaJIT the game links crashes on it): each is called
// through a script function of its own. Their one error of their own is
// raised at the script's line, as before.
const char* const kThroughScript = R"lua(
local pcall, tostring, select, error = pcall, tostring, select, error
local function pass(...) return ... end
local function through(f, name)
  return function(...)
    if select('#', ...) == 0 then error("bad argument #1 to '" .. name .. "' (value expected)", 2) end
    return pass(f(...))
  end
end
return through(pcall, "pcall"), through(tostring, "tostring")
)lua";

// A table slot moved costs this many steps of work (bytes cost one).
constexpr double kSlotSteps = 4;
// A byte of a chunk compiled.
constexpr double kCompileSteps = 20;

// loadstring(text [, name]) and load(text or function [, name]), text only.
int loadChunk(lua_State* L) {
  ScriptBudget::check(L);
  size_t size = 0;
  const char* text = nullptr;
  if (lua_type(L, 1) == LUA_TFUNCTION) {
    luaL_Buffer buffer;
    lua_settop(L, 2);
    luaL_buffinit(L, &buffer);
    for (size_t total = 0;;) {
      ScriptBudget::check(L);
      lua_pushvalue(L, 1);
      lua_call(L, 0, 1);
      if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        break;
      }
      if (lua_type(L, -1) != LUA_TSTRING) return luaL_error(L, "reader function must return a string");
      total += lua_objlen(L, -1);
      if (total > kMaxChunkBytes) return luaL_error(L, "chunk too large (more than %d bytes)", int(kMaxChunkBytes));
      luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    text = lua_tolstring(L, -1, &size);
  } else {
    text = luaL_checklstring(L, 1, &size);
    if (size > kMaxChunkBytes) return luaL_error(L, "chunk too large (more than %d bytes)", int(kMaxChunkBytes));
  }
  ScriptBudget::checkWork(L, double(size) * kCompileSteps);
  std::string name = lua_type(L, 2) == LUA_TSTRING ? luaText(L, 2) : std::string(text, std::min<size_t>(size, 60));
  if (name.size() > 60) name.resize(60);
  const int status = loadText(L, text, size, name);
  ScriptBudget::checkAfter(L, double(size) * kCompileSteps);
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// Calls its first upvalue with the arguments, once the C stack and the time
// have been checked: a C function that calls back into the script would
// otherwise recurse through the C stack until the program falls over.
int guardedCall(lua_State* L) {
  ScriptBudget::check(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// What a library function costs in C, from its arguments, in steps.
using Cost = double (*)(lua_State* L);

// The lengths of its strings and tables: what most library functions walk.
double lengths(lua_State* L) {
  double work = 1;
  for (int i = 1, n = lua_gettop(L); i <= n; ++i) {
    const int type = lua_type(L, i);
    if (type == LUA_TSTRING || type == LUA_TTABLE) work += double(lua_objlen(L, i));
  }
  return work;
}

// An integer argument as the library reads it: out of range (or not a
// number at all, NaN included) it is the most negative integer.
double integerAt(lua_State* L, int index) {
  const double x = lua_isnumber(L, index) ? lua_tonumber(L, index) : NAN;
  return x > -2147483648.0 && x < 2147483648.0 ? std::trunc(x) : -2147483648.0;
}

double tableLength(lua_State* L) { return lua_type(L, 1) == LUA_TTABLE ? double(lua_objlen(L, 1)) : 0; }

// string.rep: the result, unless the script's heap cannot hold it (the
// allocation then fails before any copy).
double repeatCost(lua_State* L) {
  const double count = lua_isnumber(L, 2) ? lua_tonumber(L, 2) : 0;
  if (!(count > 0) || count >= 2147483648.0) return lengths(L);
  const double bytes = count * (double(lua_objlen(L, 1)) + (lua_gettop(L) >= 3 ? double(lua_objlen(L, 3)) : 0));
  ScriptBudget* budget = ScriptBudget::current();
  return budget && bytes > double(budget->heapLeft()) ? lengths(L) : bytes + lengths(L);
}

// table.insert(t, pos, v) moves the slots from pos up; table.remove(t, pos)
// those above pos.
double insertCost(lua_State* L) {
  if (lua_gettop(L) < 3) return 1;
  return std::max(0.0, tableLength(L) + 1 - integerAt(L, 2)) * kSlotSteps + 1;
}

double removeCost(lua_State* L) {
  if (lua_gettop(L) < 2) return 1;
  return std::max(0.0, tableLength(L) - integerAt(L, 2)) * kSlotSteps + 1;
}

// table.concat(t, sep, i, j) visits i..j.
double concatCost(lua_State* L) {
  const double first = lua_isnoneornil(L, 3) ? 1 : integerAt(L, 3);
  const double last = lua_isnoneornil(L, 4) ? tableLength(L) : integerAt(L, 4);
  return std::max(0.0, last - first + 1) * kSlotSteps + lengths(L);
}

double sortCost(lua_State* L) {
  const double n = tableLength(L);
  return n * std::log2(n + 2) * kSlotSteps + 1;
}

// A library function whose work in C grows with its arguments (the length
// of a string or a table, a count, a position): that much is charged to the
// call's time first, so that work which would run past the deadline is
// refused before it starts, and the clock is read again once large work
// has returned.
template <Cost cost>
int guardedWork(lua_State* L) {
  const double work = cost(L);
  ScriptBudget::checkWork(L, work);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  ScriptBudget::checkAfter(L, work);
  return lua_gettop(L);
}

int guardedSort(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  if (lua_objlen(L, 1) > kMaxSortElements)
    return luaL_error(L, "table.sort takes at most %d elements", int(kMaxSortElements));
  return guardedWork<sortCost>(L);
}

// coroutine.wrap: the function it makes resumes a coroutine, so it is
// guarded as well.
int guardedWrap(lua_State* L) {
  ScriptBudget::check(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  lua_pushcclosure(L, guardedCall, 1);
  return 1;
}

// Replaces table[name] (table at the top) by `guard` over the original.
void guard(lua_State* L, const char* name, lua_CFunction guard) {
  lua_getfield(L, -1, name);
  lua_pushcclosure(L, guard, 1);
  lua_setfield(L, -2, name);
}

// print: a line of the log, cut short, and only the first few of a song;
// a script printing a megabyte every frame would fill the disk.
int print(lua_State* L) {
  ScriptBudget::check(L);
  const int count = lua_gettop(L);
  std::string line;
  // Read to a byte past the limit, so that a line cut short says so.
  for (int i = 1; i <= count && line.size() <= kPrintedBytes; ++i) {
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (i > 1) line += '\t';
    line += luaText(L, -1, kPrintedBytes + 1);
    lua_pop(L, 1);
  }
  ScriptBudget* budget = ScriptBudget::current();
  if (!budget || !budget->mayPrint()) return 0;
  if (line.size() > kPrintedBytes) line = line.substr(0, kPrintedBytes) + "...";
  kit::logInfo("Song script: " + line);
  return 0;
}

// Every C function of the table at the top under `fallback`, or under its
// own guard in `special`.
void guardEvery(lua_State* L, lua_CFunction fallback,
                std::initializer_list<std::pair<const char*, lua_CFunction>> special = {}) {
  std::vector<std::string> names;
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    if (lua_iscfunction(L, -1) && lua_type(L, -2) == LUA_TSTRING) names.push_back(luaText(L, -2));
    lua_pop(L, 1);
  }
  for (const auto& name : names) {
    lua_CFunction chosen = fallback;
    for (const auto& [specialName, guarded] : special)
      if (name == specialName) chosen = guarded;
    game::guard(L, name.c_str(), chosen);
  }
}

// collectgarbage: only "count" answers; a script may not run the
// collector's whole cycle (a long pause in C) or change its pace.
int collectGarbage(lua_State* L) {
  const char* option = luaL_optstring(L, 1, "collect");
  if (std::strcmp(option, "count") == 0) {
    lua_pushnumber(L, lua_gc(L, LUA_GCCOUNT, 0) + lua_gc(L, LUA_GCCOUNTB, 0) / 1024.0);
    return 1;
  }
  lua_pushinteger(L, 0);
  return 1;
}

}  // namespace

void setRawGlobal(lua_State* L, const std::string& name) {
  lua_pushlstring(L, name.data(), name.size());
  lua_insert(L, -2);
  lua_rawset(L, LUA_GLOBALSINDEX);
}

void pushRawGlobal(lua_State* L, const std::string& name) {
  lua_pushlstring(L, name.data(), name.size());
  lua_rawget(L, LUA_GLOBALSINDEX);
}

int loadText(lua_State* L, const char* text, size_t size, const std::string& chunkName) {
  if (size > 0 && text[0] == LUA_SIGNATURE[0]) {
    lua_pushstring(L, "binary chunks are not accepted");
    return LUA_ERRSYNTAX;
  }
  return luaL_loadbuffer(L, text, size, chunkName.c_str());
}

void openSandbox(lua_State* L) {
  const luaL_Reg libraries[] = {{"", luaopen_base},
                                {LUA_TABLIBNAME, luaopen_table},
                                {LUA_STRLIBNAME, luaopen_string},
                                {LUA_MATHLIBNAME, luaopen_math},
                                {LUA_BITLIBNAME, luaopen_bit},
                                {LUA_OSLIBNAME, luaopen_os}};
  for (const auto& library : libraries) {
    lua_pushcfunction(L, library.func);
    lua_pushstring(L, library.name);
    lua_call(L, 1, 0);
  }
  for (const char* name : {"dofile", "loadfile", "module", "require", "newproxy", "gcinfo"}) {
    lua_pushnil(L);
    setRawGlobal(L, name);
  }
  lua_pushcfunction(L, loadChunk);
  setRawGlobal(L, "load");
  lua_pushcfunction(L, loadChunk);
  setRawGlobal(L, "loadstring");
  lua_pushcfunction(L, collectGarbage);
  setRawGlobal(L, "collectgarbage");
  lua_pushcfunction(L, print);
  setRawGlobal(L, "print");
  if (luaL_loadbuffer(L, kXpcall, std::strlen(kXpcall), "=xpcall") == 0 && lua_pcall(L, 0, 1, 0) == 0)
    setRawGlobal(L, "xpcall");
  else
    lua_pop(L, 1);

  if (luaL_loadbuffer(L, kThroughScript, std::strlen(kThroughScript), "=base") == 0 && lua_pcall(L, 0, 2, 0) == 0) {
    for (const char* name : {"tostring", "pcall"}) setRawGlobal(L, name);
  } else {
    lua_pop(L, 1);
  }
  for (const char* name : {"unpack", "tonumber"}) {
    pushRawGlobal(L, name);
    lua_pushcclosure(L, guardedWork<lengths>, 1);
    setRawGlobal(L, name);
  }

  pushRawGlobal(L, "string");
  lua_pushnil(L);
  lua_setfield(L, -2, "dump");
  guardEvery(L, guardedWork<lengths>, {{"rep", guardedWork<repeatCost>}});
  openBoundedPatterns(L);
  lua_pop(L, 1);

  pushRawGlobal(L, "table");
  guardEvery(L, guardedWork<lengths>,
             {{"insert", guardedWork<insertCost>},
              {"remove", guardedWork<removeCost>},
              {"concat", guardedWork<concatCost>},
              {"sort", guardedSort}});
  lua_pop(L, 1);

  pushRawGlobal(L, "coroutine");
  guard(L, "resume", guardedCall);
  guard(L, "wrap", guardedWrap);
  lua_pop(L, 1);

  // `os` keeps only its clocks.
  pushRawGlobal(L, "os");
  lua_createtable(L, 0, 4);
  for (const char* name : {"clock", "time", "date", "difftime"}) {
    lua_getfield(L, -2, name);
    lua_setfield(L, -2, name);
  }
  lua_remove(L, -2);
  guard(L, "date", guardedWork<lengths>);
  lua_pushvalue(L, -1);
  setRawGlobal(L, "os");
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "os");
  }
  lua_pop(L, 2);
}

}  // namespace game

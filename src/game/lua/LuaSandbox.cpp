#include "game/lua/LuaSandbox.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "game/lua/LuaPattern.h"
#include "game/lua/LuaValue.h"
#include "game/lua/ScriptBudget.h"
#include "game/lua/ScriptThread.h"
#include "platform/core/Log.h"

namespace game {

namespace {

// A chunk given to load or loadstring may be at most this long.
constexpr size_t kMaxChunkBytes = size_t(16) << 20;
// A printed line is cut to this length.
constexpr size_t kPrintedBytes = 300;
// table.sort takes at most this many elements: it merges them through a
// scratch table as long again. Runs of this many are sorted on the stack
// before they are merged.
constexpr size_t kMaxSortElements = 200'000;
constexpr int kSortedOnTheStack = 32;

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

// A table slot moved or visited costs this many steps of work (bytes cost
// one).
constexpr double kSlotSteps = 4;
// A slot table.concat reads, twice: once to charge it, once to join it.
constexpr double kJoinedSlotSteps = 16;
// A number table.concat or string.format writes: the C library's
// conversion (some 100 ns a non-integer), its digits, and the widest field
// a format may ask for (two digits of width and of precision).
constexpr double kNumberSteps = 250;
constexpr double kFormattedBytes = 512;
// A byte %q writes: up to four for a control character, and the test of it.
constexpr double kQuotedByteSteps = 8;
// A conversion of os.date: `%s` runs mktime, which reads the time zone
// (about a microsecond, more on a slow machine).
constexpr double kDateConversionSteps = 5000;
// One comparison of table.sort, besides the bytes of two strings.
constexpr double kCompareSteps = 20;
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
  // A name is measured before it is copied.
  if (lua_type(L, 2) == LUA_TSTRING && lua_objlen(L, 2) > ScriptBudget::nameBytesHere())
    return luaL_error(L, "the chunk's name is %d bytes long; at most %d are taken", int(lua_objlen(L, 2)),
                      int(ScriptBudget::nameBytesHere()));
  std::string name = lua_type(L, 2) == LUA_TSTRING ? luaText(L, 2) : std::string(text, std::min<size_t>(size, 60));
  if (name.size() > 60) name.resize(60);
  const int status = loadText(L, text, size, name);
  ScriptBudget::checkAfter(L, double(size) * kCompileSteps);
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// Calls the library's own function (the guard's upvalue) with the
// arguments as they are now on the stack.
int callOriginal(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Calls its first upvalue with the arguments, once the C stack and the time
// have been checked: a C function that calls back into the script would
// otherwise recurse through the C stack until the program falls over.
int guardedCall(lua_State* L) {
  ScriptBudget::check(L);
  return callOriginal(L);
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

double stringLength(lua_State* L, int index) {
  const int type = lua_type(L, index);
  return type == LUA_TSTRING || type == LUA_TNUMBER ? double(lua_objlen(L, index)) : 0;
}

// string.rep: the result, unless it is larger than the script's heap may
// ever be (the library's buffer then cannot be had, and it fails before
// copying a byte).
double repeatCost(lua_State* L) {
  const double count = lua_isnumber(L, 2) ? lua_tonumber(L, 2) : 0;
  if (!(count > 0) || count >= 2147483648.0) return lengths(L);
  const double bytes = count * (stringLength(L, 1) + (lua_gettop(L) >= 3 ? stringLength(L, 3) : 0));
  ScriptBudget* budget = ScriptBudget::current();
  const bool beyondTheHeap = budget && bytes > double(budget->heapBytes() + budget->heapLeft());
  return beyondTheHeap ? lengths(L) : bytes + lengths(L);
}

// string.sub(s, i, j): the bytes between the positions, as the library
// clamps them.
double substringCost(lua_State* L) {
  const double length = stringLength(L, 1);
  const auto position = [length](double at) { return at < 0 ? length + at + 1 : at; };
  const double first = std::max(1.0, position(lua_isnoneornil(L, 2) ? 1 : integerAt(L, 2)));
  const double last = std::min(length, position(lua_isnoneornil(L, 3) ? -1 : integerAt(L, 3)));
  return std::max(0.0, last - first + 1) + 1;
}

// table.insert(t, pos, v) moves the slots from pos up.
double insertCost(lua_State* L) {
  if (lua_gettop(L) < 3) return 1;
  return std::max(0.0, tableLength(L) + 1 - integerAt(L, 2)) * kSlotSteps + 1;
}

// os.date(format, time): the C library is called once for each conversion.
double dateCost(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING) return 1;
  size_t size = 0;
  const char* format = lua_tolstring(L, 1, &size);
  double conversions = 0;
  for (size_t i = 0; i + 1 < size; ++i)
    if (format[i] == '%') {
      ++conversions;
      ++i;
    }
  return double(size) + conversions * kDateConversionSteps + 1;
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
  callOriginal(L);
  ScriptBudget::checkAfter(L, work);
  return lua_gettop(L);
}

// error(message [, level]): the library's own, with the message charged:
// a level puts the error's place in front of it, which copies it.
int chargedError(lua_State* L) {
  const int level = int(luaL_optinteger(L, 2, 1));
  lua_settop(L, 1);
  if (lua_isstring(L, 1) && level > 0) {
    ScriptBudget::checkWork(L, stringLength(L, 1));
    // Levels count from the caller of this function, as the library's do.
    luaL_where(L, level);
    lua_pushvalue(L, 1);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

// string.format: all it writes, charged before it starts. A value given to
// `%s` with a `__tostring` has that called first, as script code (the
// library would call it from C), and the text it returns is charged like
// any other string: so is a text of whitespace read as a number.
int chargedFormat(lua_State* L) {
  size_t size = 0;
  const char* format = luaL_checklstring(L, 1, &size);
  ScriptBudget::check(L);
  double work = double(size);
  for (int i = 2, n = lua_gettop(L); i <= n; ++i)
    if (lua_type(L, i) == LUA_TSTRING) work += double(lua_objlen(L, i));
  for (size_t at = 0, argument = 1; at < size; ++at) {
    if (format[at] != '%' || ++at >= size || format[at] == '%') continue;
    while (at < size && std::strchr("-+ #0", format[at])) ++at;
    while (at < size && std::isdigit(static_cast<unsigned char>(format[at]))) ++at;
    double precision = -1;
    if (at < size && format[at] == '.') {
      precision = 0;
      while (++at < size && std::isdigit(static_cast<unsigned char>(format[at])))
        precision = precision * 10 + (format[at] - '0');
    }
    if (at >= size) break;
    const int index = int(++argument);
    work += kNumberSteps + kFormattedBytes;
    if (format[at] != 's' && format[at] != 'q') continue;
    if (index <= lua_gettop(L) && lua_type(L, index) != LUA_TSTRING && lua_type(L, index) != LUA_TNUMBER &&
        luaL_getmetafield(L, index, "__tostring")) {
      lua_pushvalue(L, index);
      lua_call(L, 1, 1);
      // What the library writes for a __tostring that does not give text.
      if (lua_type(L, -1) != LUA_TSTRING && lua_type(L, -1) != LUA_TNUMBER) {
        lua_pushfstring(L, "%s: %p", luaL_typename(L, -1), lua_topointer(L, -1));
        lua_remove(L, -2);
      }
      lua_replace(L, index);
      if (lua_type(L, index) == LUA_TSTRING) work += double(lua_objlen(L, index));
    }
    if (lua_type(L, index) != LUA_TSTRING) continue;
    const double length = double(lua_objlen(L, index));
    if (format[at] == 'q') work += length * kQuotedByteSteps;
    if (format[at] == 's' && precision >= 0 && precision < length) work -= length - precision;
  }
  ScriptBudget::checkWork(L, work);
  callOriginal(L);
  ScriptBudget::checkAfter(L, work);
  return lua_gettop(L);
}

// table.concat(t, sep, i, j): the slots from i to j are visited first, and
// that visit is charged before it starts; what they hold is then charged
// as the join will write it (the bytes of each string and separator, the
// conversion of each number), before the join starts.
int chargedConcat(lua_State* L) {
  const double first = lua_isnoneornil(L, 3) ? 1 : integerAt(L, 3);
  const double last = lua_isnoneornil(L, 4) ? tableLength(L) : integerAt(L, 4);
  const double slots = std::max(0.0, last - first + 1);
  ScriptBudget::checkWork(L, slots * kJoinedSlotSteps + 1);
  double work = slots * kJoinedSlotSteps + 1;
  if (lua_type(L, 1) == LUA_TTABLE && slots > 0) {
    const double separator = lua_isnoneornil(L, 2) ? 0 : stringLength(L, 2);
    double written = 0;
    for (double i = first; i <= last; ++i) {
      lua_rawgeti(L, 1, int(i));
      const int type = lua_type(L, -1);
      if (type == LUA_TSTRING) written += double(lua_objlen(L, -1)) + separator;
      if (type == LUA_TNUMBER) written += kNumberSteps + separator;
      lua_pop(L, 1);
      // The join fails here, having written what came before.
      if (type != LUA_TSTRING && type != LUA_TNUMBER) break;
    }
    ScriptBudget::checkWork(L, written);
    work += written;
  }
  callOriginal(L);
  ScriptBudget::checkAfter(L, work);
  return lua_gettop(L);
}

// a < b in table.sort's order, for the values at two stack indices; the
// comparison is charged first, and fails past the deadline.
bool sortedBefore(lua_State* L, bool byFunction, int a, int b) {
  double work = kCompareSteps;
  if (!byFunction && lua_type(L, a) == LUA_TSTRING && lua_type(L, b) == LUA_TSTRING)
    work += double(std::min(lua_objlen(L, a), lua_objlen(L, b)));
  ScriptBudget::checkWork(L, work);
  if (!byFunction) return lua_lessthan(L, a, b) != 0;
  lua_pushvalue(L, 2);
  lua_pushvalue(L, a);
  lua_pushvalue(L, b);
  lua_call(L, 2, 1);
  const bool before = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return before;
}

// Sorts t[low..high) on the stack, each element put after those not
// above it by a binary search, and written back once every comparison has
// been made.
void sortOnTheStack(lua_State* L, bool byFunction, int low, int high) {
  const int base = lua_gettop(L);
  for (int k = low; k < high; ++k) {
    lua_rawgeti(L, 1, k);
    const int element = lua_gettop(L);
    int first = base + 1, last = element;
    while (first < last) {
      const int middle = first + (last - first) / 2;
      if (sortedBefore(L, byFunction, element, middle))
        last = middle;
      else
        first = middle + 1;
    }
    lua_insert(L, first);
  }
  for (int k = high - 1; k >= low; --k) lua_rawseti(L, 1, k);
}

// table.sort(t [, less]): a merge sort of t[1..n] whose every comparison is
// charged (the bytes two strings compare, the call of the order function)
// and checked against the deadline before it is made: the library's own
// sort, in C without the hook, could compare two 16 MB strings a million
// times. Short runs are sorted on the stack first; runs are then merged
// into a scratch table and copied back whole, so a sort stopped by an error
// (the order function's, a comparison's, the deadline's) leaves t holding
// the same elements. The order is stable; an order function that is not
// consistent leaves the elements in some order.
int countedSort(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const size_t count = lua_objlen(L, 1);
  if (count > kMaxSortElements) return luaL_error(L, "table.sort takes at most %d elements", int(kMaxSortElements));
  const bool byFunction = !lua_isnoneornil(L, 2);
  if (byFunction) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  const int n = int(count);
  // Each element is moved twice on each of log n passes, at most.
  ScriptBudget::checkWork(L, double(n) * std::log2(double(n) + 2) * 2 * kSlotSteps + 1);
  if (n < 2) return 0;
  luaL_checkstack(L, kSortedOnTheStack + 8, "table.sort");
  for (int low = 1; low <= n; low += kSortedOnTheStack)
    sortOnTheStack(L, byFunction, low, std::min(low + kSortedOnTheStack, n + 1));
  if (n <= kSortedOnTheStack) return 0;
  lua_createtable(L, n + 1, 0);
  const int scratch = 3, left = 4, right = 5;
  for (int width = kSortedOnTheStack; width < n; width *= 2) {
    for (int low = 1; low + width <= n; low += 2 * width) {
      const int middle = low + width, high = std::min(low + 2 * width, n + 1);
      int i = low, j = middle, k = low;
      lua_rawgeti(L, 1, i);
      lua_rawgeti(L, 1, j);
      while (i < middle && j < high) {
        const bool rightFirst = sortedBefore(L, byFunction, right, left);
        const int taken = rightFirst ? right : left;
        int& from = rightFirst ? j : i;
        lua_pushvalue(L, taken);
        lua_rawseti(L, scratch, k++);
        if (++from < (rightFirst ? high : middle)) {
          lua_rawgeti(L, 1, from);
          lua_replace(L, taken);
        }
      }
      lua_pop(L, 2);
      for (; i < middle; ++i, ++k) {
        lua_rawgeti(L, 1, i);
        lua_rawseti(L, scratch, k);
      }
      // What is left of the right run is in its place already.
      for (int at = low; at < k; ++at) {
        lua_rawgeti(L, scratch, at);
        lua_rawseti(L, 1, at);
      }
    }
  }
  return 0;
}

// table.maxn(t): the largest positive number among the keys; a walk over
// every slot, each counted.
int countedMaxn(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  lua_Number largest = 0;
  lua_pushnil(L);
  while (lua_next(L, 1) != 0) {
    ScriptBudget::checkWork(L, kSlotSteps);
    lua_pop(L, 1);
    if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) > largest) largest = lua_tonumber(L, -1);
  }
  lua_pushnumber(L, largest);
  return 1;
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

// print: a line of the log, cut short, and only the first few of a song;
// a script printing a megabyte every frame would fill the disk. The line is
// one line of the log whatever the script prints: its control characters
// are shown escaped, so that it cannot fake lines of the game's. Values
// past the line's length are not converted at all: a cut line of several
// values gives the length of what was read of it.
int print(lua_State* L) {
  ScriptBudget::check(L);
  const int count = lua_gettop(L);
  std::string line;
  std::string shown;
  // Read to a byte past the limit, so that a line cut short says so.
  for (int i = 1; i <= count && line.size() <= kPrintedBytes; ++i) {
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (count == 1 && lua_type(L, -1) == LUA_TSTRING) {
      // One text is quoted where it lies, its whole length known.
      size_t size = 0;
      const char* text = lua_tolstring(L, -1, &size);
      shown = kit::logQuote({text, size}, kPrintedBytes);
    } else {
      if (i > 1) line += '\t';
      line += luaText(L, -1, kPrintedBytes + 1);
    }
    lua_pop(L, 1);
  }
  if (shown.empty()) shown = kit::logQuote(line, kPrintedBytes);
  ScriptBudget* budget = ScriptBudget::current();
  // An abandoned script has had its one line.
  if (!budget || !budget->mayPrint() || ScriptThread::abandonedHere()) return 0;
  kit::logInfo("Song script: " + shown);
  return 0;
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

constexpr auto Script = LibraryBound::Script;
constexpr auto Counted = LibraryBound::Counted;
constexpr auto Charged = LibraryBound::Charged;

// The worst cases are on the largest arguments the script's heap allows: a
// string of 256 MB, a table of 30 million slots, the 65,500 values of the
// stack as arguments or results (8,000 through the C interface).
const LibraryFunction kLibrary[] = {
    // The base library.
    {"assert", Script, "returns its arguments: at most the stack's values copied", nullptr},
    {"collectgarbage", Script, "answers only \"count\"; the collector is not run", collectGarbage},
    {"error", Charged, "a level puts the place before the message: a copy of it, charged its bytes", chargedError},
    {"getfenv", Script, "one lookup", nullptr},
    {"getmetatable", Script, "one lookup", nullptr},
    {"ipairs", Script, "returns its iterator; each step reads one slot", nullptr},
    {"load", Charged, "compiles up to 16 MB, charged per byte; a reader function runs as script code", loadChunk},
    {"loadstring", Charged, "compiles up to 16 MB, charged per byte", loadChunk},
    {"next", Script,
     "one step of a walk, as the loop instruction takes it: past the empty slots of the table (at most its size)",
     nullptr},
    {"pairs", Script, "returns next", nullptr},
    {"pcall", Script, "a script function around the library's, which calls the script", nullptr},
    {"print", Script, "calls the script's tostring for each value, as script code, and keeps 300 bytes", print},
    {"rawequal", Script, "one comparison of references", nullptr},
    {"rawget", Script, "one lookup", nullptr},
    {"rawset", Script, "one store, as the store instruction: a table that grows is rebuilt (amortized)", nullptr},
    {"select", Script, "copies at most the stack's values", nullptr},
    {"setfenv", Script, "one store", nullptr},
    {"setmetatable", Script, "one store; a chain of __index is walked by the instructions, 100 deep at most", nullptr},
    {"tonumber", Charged, "scans its text (256 MB of leading spaces), charged its bytes", guardedWork<lengths>},
    {"tostring", Script,
     "a script function around the library's: __tostring runs as script code, its text is not copied", nullptr},
    {"type", Script, "one lookup", nullptr},
    {"unpack", Script, "at most 8,000 results; more are refused before any is copied", nullptr},
    {"xpcall", Script, "script code: the handler runs after the call, inside the budget", nullptr},
    // Coroutines.
    {"coroutine.create", Script, "one coroutine, its stack on the heap", nullptr},
    {"coroutine.isyieldable", Script, "one test", nullptr},
    {"coroutine.resume", Script, "runs the coroutine as script code; passes at most the stack's values", guardedCall},
    {"coroutine.running", Script, "one lookup", nullptr},
    {"coroutine.status", Script, "one test", nullptr},
    {"coroutine.wrap", Script, "its function resumes as coroutine.resume does", guardedWrap},
    {"coroutine.yield", Script, "passes at most the stack's values", nullptr},
    // Strings.
    {"string.byte", Script, "at most 8,000 results; a longer slice is refused before any is made", nullptr},
    {"string.char", Script, "one byte for each argument, at most the stack's values", nullptr},
    {"string.find", Counted, "each step of the matcher and each byte of a plain search counted", findBounded},
    {"string.format", Charged,
     "writes its format, each conversion (a number's digits, two digits of width and precision), each text "
     "(four bytes a byte for %q), and the text __tostring gives (called first, as script code): charged before it "
     "starts",
     chargedFormat},
    {"string.gmatch", Counted, "its iterator matches as string.find, each capture's bytes counted", gmatchBounded},
    {"string.gsub", Counted,
     "each step of the matcher counted, and every byte it writes (the replacement text, each capture, what a "
     "function or table gives) as it is written",
     gsubBounded},
    {"string.len", Script, "script code of the library", nullptr},
    {"string.lower", Charged, "a copy of its text, charged its bytes", guardedWork<lengths>},
    {"string.match", Counted, "as string.find, each capture's bytes counted", matchBounded},
    {"string.rep", Charged,
     "the bytes it produces, charged before it copies; more than the heap can hold fails before the copy",
     guardedWork<repeatCost>},
    {"string.reverse", Charged, "a copy of its text, charged its bytes", guardedWork<lengths>},
    {"string.sub", Charged, "a copy of the bytes between its positions, charged", guardedWork<substringCost>},
    {"string.upper", Charged, "a copy of its text, charged its bytes", guardedWork<lengths>},
    // Tables.
    {"table.concat", Charged,
     "visits its slots (2^31 of them for a range of any size), charged before the visit; then the bytes of each "
     "text and separator and each number's conversion, charged before the join",
     chargedConcat},
    {"table.foreach", Script, "script code of the library", nullptr},
    {"table.foreachi", Script, "script code of the library", nullptr},
    {"table.getn", Script, "script code of the library", nullptr},
    {"table.insert", Charged, "moves the slots above its position (2^31 for any position), charged",
     guardedWork<insertCost>},
    {"table.maxn", Counted, "walks every slot of the table, each counted", countedMaxn},
    {"table.move", Script, "script code of the library", nullptr},
    {"table.remove", Script, "script code of the library", nullptr},
    {"table.sort", Counted,
     "n log n comparisons of up to 200,000 elements, each charged (two strings compare up to 256 MB) and checked "
     "against the deadline before it is made",
     countedSort},
    // Numbers.
    {"math.abs", Script, "one operation", nullptr},
    {"math.acos", Script, "one operation", nullptr},
    {"math.asin", Script, "one operation", nullptr},
    {"math.atan", Script, "one operation", nullptr},
    {"math.atan2", Script, "one operation", nullptr},
    {"math.ceil", Script, "one operation", nullptr},
    {"math.cos", Script, "one operation", nullptr},
    {"math.cosh", Script, "one operation", nullptr},
    {"math.deg", Script, "script code of the library", nullptr},
    {"math.exp", Script, "one operation", nullptr},
    {"math.floor", Script, "one operation", nullptr},
    {"math.fmod", Script, "one operation", nullptr},
    {"math.frexp", Script, "one operation", nullptr},
    {"math.ldexp", Script, "one operation", nullptr},
    {"math.log", Script, "one operation", nullptr},
    {"math.log10", Script, "one operation", nullptr},
    {"math.max", Script, "one comparison for each argument, at most the stack's values", nullptr},
    {"math.min", Script, "one comparison for each argument, at most the stack's values", nullptr},
    {"math.modf", Script, "one operation", nullptr},
    {"math.pow", Script, "one operation", nullptr},
    {"math.rad", Script, "script code of the library", nullptr},
    {"math.random", Script, "one number", nullptr},
    {"math.randomseed", Script, "one seeding", nullptr},
    {"math.sin", Script, "one operation", nullptr},
    {"math.sinh", Script, "one operation", nullptr},
    {"math.sqrt", Script, "one operation", nullptr},
    {"math.tan", Script, "one operation", nullptr},
    {"math.tanh", Script, "one operation", nullptr},
    {"bit.arshift", Script, "one operation", nullptr},
    {"bit.band", Script, "one operation for each argument, at most the stack's values", nullptr},
    {"bit.bnot", Script, "one operation", nullptr},
    {"bit.bor", Script, "one operation for each argument, at most the stack's values", nullptr},
    {"bit.bswap", Script, "one operation", nullptr},
    {"bit.bxor", Script, "one operation for each argument, at most the stack's values", nullptr},
    {"bit.lshift", Script, "one operation", nullptr},
    {"bit.rol", Script, "one operation", nullptr},
    {"bit.ror", Script, "one operation", nullptr},
    {"bit.rshift", Script, "one operation", nullptr},
    {"bit.tobit", Script, "one operation", nullptr},
    {"bit.tohex", Script, "at most 16 digits", nullptr},
    // The clocks.
    {"os.clock", Script, "one reading of the clock", nullptr},
    {"os.date", Charged, "one call of the C library for each conversion (mktime for %s), charged before it starts",
     guardedWork<dateCost>},
    {"os.difftime", Script, "one operation", nullptr},
    {"os.time", Script, "one conversion of a date (its fields read as script code)", nullptr},
};

// The guard of one row over the function of its name.
void install(lua_State* L, const LibraryFunction& row) {
  const char* dot = std::strchr(row.name, '.');
  if (!dot) {
    pushRawGlobal(L, row.name);
    lua_pushcclosure(L, row.guard, 1);
    setRawGlobal(L, row.name);
    return;
  }
  pushRawGlobal(L, std::string(row.name, dot));
  lua_getfield(L, -1, dot + 1);
  lua_pushcclosure(L, row.guard, 1);
  lua_setfield(L, -2, dot + 1);
  lua_pop(L, 1);
}

}  // namespace

std::span<const LibraryFunction> libraryFunctions() { return kLibrary; }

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
  if (luaL_loadbuffer(L, kXpcall, std::strlen(kXpcall), "=xpcall") == 0 && lua_pcall(L, 0, 1, 0) == 0)
    setRawGlobal(L, "xpcall");
  else
    lua_pop(L, 1);

  if (luaL_loadbuffer(L, kThroughScript, std::strlen(kThroughScript), "=base") == 0 && lua_pcall(L, 0, 2, 0) == 0) {
    for (const char* name : {"tostring", "pcall"}) setRawGlobal(L, name);
  } else {
    lua_pop(L, 1);
  }
  pushRawGlobal(L, "string");
  lua_pushnil(L);
  lua_setfield(L, -2, "dump");
  lua_pop(L, 1);

  // `os` keeps only its clocks.
  pushRawGlobal(L, "os");
  lua_createtable(L, 0, 4);
  for (const char* name : {"clock", "time", "date", "difftime"}) {
    lua_getfield(L, -2, name);
    lua_setfield(L, -2, name);
  }
  lua_remove(L, -2);
  lua_pushvalue(L, -1);
  setRawGlobal(L, "os");
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "os");
  }
  lua_pop(L, 2);

  for (const auto& row : kLibrary)
    if (row.guard) install(L, row);
}

}  // namespace game

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BusyGameWork.h"
#include "ScriptFixture.h"
#include "game/lua/LuaSandbox.h"

namespace game::test {
namespace {

// Every function a fresh sandbox leaves a script, by the name a script
// uses ("print", "string.rep": the globals, and the functions of each table
// among them), with the C function behind it (null for script code).
std::map<std::string, lua_CFunction> exposedFunctions() {
  std::map<std::string, lua_CFunction> found;
  lua_State* L = luaL_newstate();
  openSandbox(L);
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
    const std::string name = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "?";
    if (lua_isfunction(L, -1)) found[name] = lua_tocfunction(L, -1);
    if (lua_istable(L, -1) && !lua_rawequal(L, -1, LUA_GLOBALSINDEX)) {
      lua_pushnil(L);
      while (lua_next(L, -2) != 0) {
        if (lua_isfunction(L, -1))
          found[name + "." + (lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "?")] = lua_tocfunction(L, -1);
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 1);
  }
  // Methods of strings are the string table's.
  lua_pushliteral(L, "");
  EXPECT_TRUE(lua_getmetatable(L, -1));
  lua_getfield(L, -1, "__index");
  lua_getglobal(L, "string");
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_close(L);
  return found;
}

TEST(LuaSandboxInventory, EveryExposedFunctionHasOneRowAndEveryRowIsExposedWithItsGuard) {
  const auto exposed = exposedFunctions();
  std::set<std::string> rows;
  for (const auto& row : libraryFunctions()) {
    EXPECT_TRUE(rows.insert(row.name).second) << row.name << " has two rows";
    const auto live = exposed.find(row.name);
    if (live == exposed.end()) {
      ADD_FAILURE() << row.name << " has a row but is not exposed";
      continue;
    }
    if (row.guard) { EXPECT_EQ(live->second, row.guard) << row.name << " is exposed without its guard"; }
    // Bounded as script code with nothing of the sandbox's around it: the
    // library's own, whose work is that of an instruction.
    if (!row.guard) { EXPECT_EQ(row.bound, LibraryBound::Script) << row.name; }
  }
  for (const auto& [name, function] : exposed)
    EXPECT_TRUE(rows.count(name)) << name << " is exposed with no row in the inventory";
}

class LuaSandboxTest : public ScriptTest {
 protected:
  // Runs `code` in the script's state outside any call into it, where the
  // budget does not run: what the game would have to do for the script.
  static std::string prepare(const char* code) {
    lua_State* L = ModchartState::lua;
    if (luaL_loadstring(L, code) == 0 && lua_pcall(L, 0, 0, 0) == 0) return {};
    std::string error = lua_tostring(L, -1);
    lua_pop(L, 1);
    return error;
  }

  // `code` in a hook of its own, in a frame of its own: the error, or empty.
  std::string runAlone(const std::string& code) {
    EXPECT_EQ(run("alone" + std::to_string(++hooks_) + " = run"), "");
    host->endFrame();
    const std::string hook = "alone" + std::to_string(hooks_);
    return host->callLua(hook, {kit::Value(code)}).asInt(-1) == 0 ? std::string() : host->lastError();
  }

 private:
  int hooks_ = 0;
};

// The largest arguments that leave room on the heap for the results of
// the calls, and for the collector, which lets the heap grow to twice what
// lives before it collects: strings of 8 to 32 MB, a million numbers, a
// hundred thousand references to one 16 MB string, a table of a quarter of
// a million keys that are not in its array, a format of a million
// conversions, a class of 4 MB in a pattern.
const char* const kWorstArguments = R"(
big = ('x'):rep(2^25)
s16 = ('x'):rep(2^24)
spaces = (' '):rep(2^23) .. '1'
control = ('\1'):rep(2^23)
chunk = ('x = 1 '):rep(2^17)
dates = ('%s'):rep(2^20)
small = ('x'):rep(1000)
needle = ('x'):rep(2^22) .. 'y'
class = '[' .. ('x'):rep(2^22) .. ']y'
huge = setmetatable({}, {__tostring = function() return big end})
co = coroutine.create(print)
nums, refs, mixed, scratch, keys = {}, {}, {}, {}, {}
for i = 1, 1e6 do nums[i] = i + 0.5 scratch[i] = true end
for i = 1, 1e5 do refs[i] = s16 mixed[i] = (i * 7919) % 1e5 + 0.5 end
for i = 1, 2.5e5 do keys[i + 0.5] = i end
chain = {}
for i = 1, 200 do chain = setmetatable({}, {__index = chain}) end
)";

// Each function with its worst arguments, run in a loop until the call
// fails: at once when the work is refused, at the deadline otherwise.
struct WorstCall {
  const char* name;
  std::vector<const char*> calls;
};

const WorstCall kWorstCalls[] = {
    {"assert", {"assert(1, unpack(nums, 1, 7000))"}},
    {"collectgarbage", {"collectgarbage('collect')", "collectgarbage('count')"}},
    {"error", {"pcall(error, big, 1)"}},
    {"getfenv", {"getfenv(1)"}},
    {"getmetatable", {"getmetatable(huge)"}},
    {"ipairs", {"for _ in ipairs(nums) do end"}},
    {"load", {"load(chunk)", "load(function() return nil end)", "load(function() return small end)"}},
    {"loadstring", {"loadstring(chunk)"}},
    {"next", {"for k in next, keys do end"}},
    {"pairs", {"for k in pairs(keys) do end"}},
    {"pcall", {"pcall(string.rep, 'x', 2^20)"}},
    {"print", {"print(huge, big, unpack(nums, 1, 6990))"}},
    {"rawequal", {"rawequal(big, s16)"}},
    {"rawget", {"rawget(keys, 1.5)"}},
    {"rawset", {"local t = {} for i = 1, 2^30 do rawset(t, i, i) end"}},
    {"select", {"select(-1, unpack(nums, 1, 7000))"}},
    {"setfenv", {"setfenv(1, getfenv(1))"}},
    {"setmetatable", {"local _ = setmetatable({}, {__index = chain}).missing"}},
    {"tonumber", {"tonumber(spaces)"}},
    {"tostring", {"tostring(huge)"}},
    {"type", {"type(big)"}},
    {"unpack", {"unpack(nums)", "unpack(nums, 1, 7000)"}},
    {"xpcall", {"xpcall(error, function() return big:upper() end)"}},
    {"coroutine.create", {"coroutine.create(print)"}},
    {"coroutine.isyieldable", {"coroutine.isyieldable()"}},
    {"coroutine.resume", {"coroutine.resume(coroutine.create(function(...) return ... end), unpack(nums, 1, 6990))"}},
    {"coroutine.running", {"coroutine.running()"}},
    {"coroutine.status", {"coroutine.status(co)"}},
    {"coroutine.wrap", {"coroutine.wrap(function() while true do end end)()"}},
    {"coroutine.yield", {"coroutine.wrap(function() coroutine.yield(unpack(nums, 1, 6990)) end)()"}},
    {"string.byte", {"string.byte(big, 1, -1)", "string.byte(big, 1, 7000)"}},
    {"string.char", {"string.char(string.byte(big, 1, 7000))"}},
    {"string.find", {"big:find(needle, 1, true)", "big:find(('x*'):rep(18) .. 'y')", "big:find(class)"}},
    {"string.format",
     {"string.format('%s%s', huge, big)", "string.format('%s', huge)", "string.format('%q', control)",
      "string.format('%q', small)", "string.format(('%99.99f'):rep(2000), unpack(nums, 1, 2000))",
      "string.format('%d', spaces)"}},
    {"string.gmatch", {"for w in big:gmatch('(x*)') do end"}},
    {"string.gsub",
     {"small:gsub('x', s16)", "small:gsub('x', function() return big end)", "small:gsub('x', {x = big})",
      "big:gsub('(x+)', '%1%1%0')", "big:gsub('y', '')", "small:gsub('x', small)"}},
    {"string.len", {"string.len(big)"}},
    {"string.lower", {"big:lower()"}},
    {"string.match", {"big:match('(.*)')"}},
    {"string.rep",
     {"string.rep(big, 3)", "string.rep('x', 2^28)", "string.rep('x', 2^28 + 1)", "string.rep('x', 2^24)"}},
    {"string.reverse", {"big:reverse()"}},
    {"string.sub", {"big:sub(2)"}},
    {"string.upper", {"big:upper()"}},
    {"table.concat",
     {"table.concat(nums)", "table.concat(refs)", "table.concat(nums, '', 1, 2^31 - 1)",
      "table.concat(nums, ',', 1, 1e5)"}},
    {"table.foreach", {"table.foreach(keys, rawequal)"}},
    {"table.foreachi", {"table.foreachi(nums, rawequal)"}},
    {"table.getn", {"table.getn(nums)"}},
    {"table.insert", {"table.insert(scratch, 1, true)"}},
    {"table.maxn", {"table.maxn(keys)"}},
    {"table.move", {"table.move(nums, 1, #nums, 1, {})"}},
    {"table.remove", {"table.remove(scratch, 1)"}},
    {"table.sort", {"table.sort(refs)", "table.sort(mixed)", "table.sort(mixed, function(a, b) return a > b end)"}},
    {"math.abs", {"math.abs(-1e308)"}},
    {"math.acos", {"math.acos(0.5)"}},
    {"math.asin", {"math.asin(0.5)"}},
    {"math.atan", {"math.atan(1e308)"}},
    {"math.atan2", {"math.atan2(1e308, -1e-308)"}},
    {"math.ceil", {"math.ceil(1e308)"}},
    {"math.cos", {"math.cos(1e308)"}},
    {"math.cosh", {"math.cosh(700)"}},
    {"math.deg", {"math.deg(1e308)"}},
    {"math.exp", {"math.exp(700)"}},
    {"math.floor", {"math.floor(-1e308)"}},
    {"math.fmod", {"math.fmod(1e308, 1e-308)"}},
    {"math.frexp", {"math.frexp(1e-310)"}},
    {"math.ldexp", {"math.ldexp(1, 2^31)"}},
    {"math.log", {"math.log(1e-310)"}},
    {"math.log10", {"math.log10(1e-310)"}},
    {"math.max", {"math.max(unpack(nums, 1, 7000))"}},
    {"math.min", {"math.min(unpack(nums, 1, 7000))"}},
    {"math.modf", {"math.modf(1e308)"}},
    {"math.pow", {"math.pow(1.0000001, 1e308)"}},
    {"math.rad", {"math.rad(1e308)"}},
    {"math.random", {"math.random(1, 2^31 - 1)"}},
    {"math.randomseed", {"math.randomseed(1e308)"}},
    {"math.sin", {"math.sin(1e308)"}},
    {"math.sinh", {"math.sinh(700)"}},
    {"math.sqrt", {"math.sqrt(1e308)"}},
    {"math.tan", {"math.tan(1e308)"}},
    {"math.tanh", {"math.tanh(1e308)"}},
    {"bit.arshift", {"bit.arshift(-1, 2^40)"}},
    {"bit.band", {"bit.band(unpack(nums, 1, 7000))"}},
    {"bit.bnot", {"bit.bnot(2^52)"}},
    {"bit.bor", {"bit.bor(unpack(nums, 1, 7000))"}},
    {"bit.bswap", {"bit.bswap(2^52)"}},
    {"bit.bxor", {"bit.bxor(unpack(nums, 1, 7000))"}},
    {"bit.lshift", {"bit.lshift(1, 2^40)"}},
    {"bit.rol", {"bit.rol(1, 2^40)"}},
    {"bit.ror", {"bit.ror(1, 2^40)"}},
    {"bit.rshift", {"bit.rshift(-1, 2^40)"}},
    {"bit.tobit", {"bit.tobit(2^52 + 0.5)"}},
    {"bit.tohex", {"bit.tohex(-1, -2^31)"}},
    {"os.clock", {"os.clock()"}},
    {"os.date", {"os.date(dates)", "os.date(('%s'):rep(8000))", "os.date(('%c'):rep(5000), 2^31)"}},
    {"os.difftime", {"os.difftime(2^52, -2^52)"}},
    {"os.time", {"os.time({year = 2^31, month = 2^31, day = 2^31, hour = 1e308})"}},
};

// What a call may run past its deadline, on the script's own processor
// clock: the watchdog's look (every 2 ms), one step of the work that was
// under way (a comparison of two 16 MB strings, a walk past a table's empty
// slots, one charged copy a little slower than its charge), and the
// script's next instruction.
constexpr double kPastTheDeadline = 0.06;

TEST_F(LuaSandboxTest, EveryFunctionOnItsWorstArgumentsEndsWithinTheDeadline) {
  auto& limits = ScriptBudget::limits;
  limits.callSeconds = 0.05;
  // Every call here is stopped; the script is to live on for the next.
  limits.overrunsToStop = 1 << 30;
  limits.windowShare = 1000;
  start();
  ASSERT_EQ(prepare(kWorstArguments), "");
  std::map<std::string, std::vector<const char*>> worst;
  for (const auto& call : kWorstCalls) worst[call.name] = call.calls;
  for (const auto& row : libraryFunctions()) {
    const auto call = worst.find(row.name);
    if (call == worst.end()) {
      ADD_FAILURE() << row.name << " has no worst call";
      continue;
    }
    double longest = 0;
    std::string longestError;
    for (const char* body : call->second) {
      // A busy machine can slow one run of a copy well past its charge (page
      // faults, a shared cache): the fastest of three tries is the one
      // judged. Work that is not bounded overruns on every try.
      double took = HUGE_VAL;
      std::string error;
      for (int attempt = 0; attempt < 3 && took > limits.callSeconds + kPastTheDeadline; ++attempt) {
        const double before = threadSeconds();
        std::string tried = runAlone(std::string("while true do ") + body + " end");
        const double spent = threadSeconds() - before;
        if (spent < took) {
          took = spent;
          error = std::move(tried);
        }
      }
      EXPECT_NE(error, "") << row.name << " ran through: " << body;
      EXPECT_LE(took, limits.callSeconds + kPastTheDeadline) << row.name << ": " << body << ": " << error;
      if (took >= longest) {
        longest = took;
        longestError = error;
      }
    }
    std::printf("[ inventory] %-22s %-7s %6.1f ms  %s\n", row.name,
                row.bound == LibraryBound::Script    ? "script"
                : row.bound == LibraryBound::Counted ? "counted"
                                                     : "charged",
                longest * 1000, longestError.substr(0, 60).c_str());
  }
  EXPECT_FALSE(host->stopped());
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// What the sandbox's own versions of library functions return, as the
// library's did: sorting, formatting, errors, joins and replacements.
TEST_F(LuaSandboxTest, TheSandboxesOwnFunctionsGiveTheLibrarysResults) {
  start();
  const std::pair<const char*, const char*> cases[] = {
      // table.sort: every length from none to seventy, repeated values among them.
      {"(function() for n = 0, 70 do local t, sum = {}, 0 for i = 1, n do t[i] = (i * 37) % 23 sum = sum + t[i] end "
       "table.sort(t) local s = 0 for i = 1, n do s = s + t[i] "
       "if i > 1 and t[i - 1] > t[i] then return 'unsorted at ' .. n end end "
       "if s ~= sum or #t ~= n then return 'lost at ' .. n end end return 'sorted' end)()",
       "sorted"},
      {"(function() local t = {'pear', 'apple', 'fig', 'apple'} table.sort(t) return table.concat(t, ' ') end)()",
       "apple apple fig pear"},
      {"(function() local t = {3, 1, 2} table.sort(t, function(a, b) return a > b end) return table.concat(t, ' ') "
       "end)()",
       "3 2 1"},
      // Equal elements keep their order.
      {"(function() local t = {} for i = 1, 20 do t[i] = {k = i % 3, i = i} end "
       "table.sort(t, function(a, b) return a.k < b.k end) "
       "local o = {} for _, v in ipairs(t) do o[#o + 1] = v.i end return table.concat(o, ' ') end)()",
       "3 6 9 12 15 18 1 4 7 10 13 16 19 2 5 8 11 14 17 20"},
      {"(function() local mt = {__lt = function(a, b) return a.v < b.v end} local t = {} "
       "for i, v in ipairs({4, 2, 3, 1}) do t[i] = setmetatable({v = v}, mt) end table.sort(t) "
       "local o = {} for _, x in ipairs(t) do o[#o + 1] = x.v end return table.concat(o, ' ') end)()",
       "1 2 3 4"},
      // An order function that fails leaves every element in the table.
      {"(function() local t = {5, 4, 3, 2, 1} local ok, e = pcall(table.sort, t, function(a, b) "
       "if a == 1 or b == 1 then error('no', 0) end return a < b end) "
       "table.sort(t) return tostring(ok) .. ' ' .. e .. ' ' .. table.concat(t, ' ') end)()",
       "false no 1 2 3 4 5"},
      // The same, past the runs sorted on the stack: among a hundred elements,
      // and for an order function failing while runs are merged.
      {"(function() local t = {} for i = 1, 100 do t[i] = {k = (i * 7) % 3, i = i} end "
       "table.sort(t, function(a, b) return a.k < b.k end) for n = 2, 100 do "
       "if t[n - 1].k > t[n].k or t[n - 1].k == t[n].k and t[n - 1].i > t[n].i then return 'unstable at ' .. n end "
       "end return 'stable' end)()",
       "stable"},
      {"(function() local t, calls = {}, 0 for i = 1, 100 do t[i] = 101 - i end "
       "local ok = pcall(table.sort, t, function(a, b) calls = calls + 1 if calls > 400 then error('no') end "
       "return a < b end) local sum = 0 for i = 1, 100 do sum = sum + t[i] end "
       "return tostring(ok) .. ' ' .. #t .. ' ' .. sum .. ' ' .. tostring(calls > 400) end)()",
       "false 100 5050 true"},
      {"(function() local t, sum = {}, 0 for i = 1, 50 do t[i] = i end table.sort(t, function() return true end) "
       "for _, v in ipairs(t) do sum = sum + v end return #t .. ' ' .. sum end)()",
       "50 1275"},
      {"select(2, pcall(table.sort, {1, 'x'}))", "attempt to compare string with number"},
      {"select(2, pcall(table.sort, {2, 1}, 5)):match('function expected, got number')",
       "function expected, got number"},
      // string.format.
      {"string.format('%s|%5.2s|%q|%d|%s', setmetatable({}, {__tostring = function() return 'me' end}), 'abc', "
       "'a\\n', 7, 1.5)",
       "me|   ab|\"a\\\n\"|7|1.5"},
      {"string.format('%%|%5s|%-3d|', 'a', 1)", "%|    a|1  |"},
      {"string.format('%s', setmetatable({}, {__tostring = function() return 12 end}))", "12"},
      {"string.format('%s', setmetatable({}, {__tostring = function() return {} end})):match('^table: 0x') and 'text'",
       "text"},
      {"select(2, pcall(string.format, '%d', {})):match('number expected, got table')", "number expected, got table"},
      // error, at each level.
      {"(function()\nlocal function f(level) error('x', level) end\nlocal ok, e = pcall(function()\nf(1)\nend)\n"
       "local ok2, e2 = pcall(function()\nf(2)\nend)\nreturn e:match(':(%d+): x$') .. e2:match(':(%d+): x$') end)()",
       "27"},
      {"select(2, pcall(function() error('x', 0) end))", "x"},
      {"select(2, pcall(function() error(12) end)):match(': 12$')", ": 12"},
      {"(function() local t = {} return select(2, pcall(error, t)) == t and 'same' end)()", "same"},
      {"tostring(select(2, pcall(error)))", "nil"},
      // table.concat and table.maxn.
      {"table.concat({1, 2.5, 'x'}, ',')", "1,2.5,x"},
      {"table.concat({1, 2, 3, 4}, '-', 2, 3) .. table.concat({'a', 'b'}, ', ', 3, 2) .. table.concat({}, 'x')", "2-3"},
      {"select(2, pcall(table.concat, {1, {}, 3}))", "invalid value (table) at index 2 in table for 'concat'"},
      {"table.maxn({1, 2, [10] = 1, [12.5] = 1, x = 1, [-20] = 1}) .. ' ' .. table.maxn({}) .. ' ' .. "
       "table.maxn({[-1] = 1})",
       "12.5 0 0"},
      // string.gsub and its replacements.
      {"(('hello world'):gsub('(o)', '[%1%0]'))", "hell[oo] w[oo]rld"},
      {"select(2, ('hello world'):gsub('o', 'x'))", "2"},
      {"(('abc'):gsub('%w', function(c) return c:upper() .. '.' end))", "A.B.C."},
      {"(('abc'):gsub('%w', {a = 1, c = false}))", "1bc"},
      {"(('abc'):gsub('', '-'))", "-a-b-c-"},
      {"(('a,b,,c'):gsub(',', ';', 2))", "a;b;,c"},
      {"(('%d'):gsub('%%', '%%%%'))", "%%d"},
      {"(('x  =  1'):gsub('^x%s*=%s*', 'y='))", "y=1"},
      {"(('abc'):gsub('[ac]', '%%'))", "%b%"},
      // The functions charged by their positions.
      {"('hello'):sub(2, -2) .. ('hello'):sub(-100, 100) .. ('hello'):sub(0) .. ('hello'):sub(4, 2)", "ellhellohello"},
      {"string.rep('x', 0) .. string.rep('ab', 2)", "abab"},
      {"os.date('!%Y-%m-%d %H', 0) .. os.date('!%%|%', 0)", "1970-01-01 00%|%"},
  };
  for (const auto& [lua, value] : cases) EXPECT_EQ(eval(lua).asString(), value) << lua << ": " << host->lastError();
}

// table.sort takes a table of up to 200,000 elements; one more is refused
// before anything is compared.
TEST_F(LuaSandboxTest, ASortTakesTwoHundredThousandElementsAndNoMore) {
  unhurried();
  start();
  EXPECT_EQ(run("t = {} for i = 1, 200000 do t[i] = 200000 - i end table.sort(t) "
                "for i = 1, 199999 do if t[i] > t[i + 1] then error('unsorted at ' .. i) end end"),
            "");
  EXPECT_NE(run("t[200001] = -1 table.sort(t)").find("at most 200000 elements"), std::string::npos)
      << host->lastError();
  EXPECT_EQ(eval("t[1] .. ' ' .. t[200001]").asString(), "0 -1");
}

// table.sort charges each comparison the bytes two strings compare, before
// it compares them: with a call's time shorter than one comparison of two
// distinct 16 MB strings, the sort is refused at its first comparison and
// the table is left as it was, whether the strings share all but their
// last byte (what the comparison reads) or differ at their first (what it
// may read, the shorter string's length).
TEST_F(LuaSandboxTest, ASortChargesEachComparisonTheBytesItMayReadBeforeItReadsThem) {
  auto& limits = ScriptBudget::limits;
  limits.callSeconds = 0.01;  // 10 million steps; a comparison here is 16.8 million
  limits.overrunsToStop = 1 << 30;
  struct Row {
    const char* what;
    const char* prepared;
    const char* order;  // the last letters of t, as prepared
  };
  const Row rows[] = {
      {"two sharing all but their last byte", "local s = ('x'):rep(2^24) t = {s .. 'b', s .. 'a'}", "ba"},
      {"three sharing all but their last byte", "local s = ('x'):rep(2^24) t = {s .. 'c', s .. 'a', s .. 'b'}",
       "cab"},
      {"two differing at their first byte", "local s = ('x'):rep(2^24) t = {(s:gsub('^x', 'b')), (s:gsub('^x', 'a'))}",
       "ba"},
  };
  const std::string lastLetters = "(function() local o = '' for i = 1, #t do o = o .. t[i]:sub(1, 1):gsub('x', '') .. "
                                  "t[i]:sub(-1):gsub('x', '') end return o end)()";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    start();
    ASSERT_EQ(prepare(row.prepared), "");
    EXPECT_NE(runAlone("table.sort(t)").find("budget"), std::string::npos) << host->lastError();
    EXPECT_EQ(eval(lastLetters).asString(), row.order) << "the sort was made";
    resetScriptStatics();
  }
  // Strings that cost little to compare are sorted, by the same charge.
  start();
  EXPECT_EQ(eval("(function() local s = ('x'):rep(1000) local t = {s .. 'c', s .. 'a', s .. 'b'} table.sort(t) "
                 "return t[1]:sub(-1) .. t[2]:sub(-1) .. t[3]:sub(-1) end)()")
                .asString(),
            "abc");
}

// Work a function produces is charged before it is done: a result that
// fits the heap, but whose copying would run past the call's deadline, is
// refused before a byte of it is made; past the heap's cap the library's
// buffer cannot be had, and the call fails for memory, as at once.
TEST_F(LuaSandboxTest, AFunctionIsChargedWhatItProducesNotItsArguments) {
  ScriptBudget::limits.overrunsToStop = 1 << 30;
  const int64_t cap = ScriptBudget::limits.heapBytes;
  struct Case {
    // Made before the call, outside it.
    const char* prepared;
    std::string lua;
    const char* error;
    // The most the call may take the heap past its highest before it.
    int64_t heapGrowth;
  };
  const Case cases[] = {
      {"", "string.rep('x', 150e6)", "budget", 8 << 20},
      {"", "string.rep('xy', 75e6)", "budget", 8 << 20},
      {"", "string.rep('x', 50e6, 'yy')", "budget", 8 << 20},
      // At the heap's cap the bytes are charged; one past it the library fails for memory.
      {"", "string.rep('x', " + std::to_string(cap) + ")", "budget", 8 << 20},
      {"", "string.rep('x', " + std::to_string(cap + 1) + ")", "not enough memory", 8 << 20},
      {"", "string.rep('x', " + std::to_string(cap / 2) + ", 'x')", "budget", 8 << 20},
      {"", "string.rep('x', " + std::to_string(cap / 2 + 1) + ", 'x')", "not enough memory", 8 << 20},
      // A replacement of 100 MB is refused before it is copied once (written,
      // it would not fit the heap).
      {"replacement = ('r'):rep(1e8)", "('xx'):gsub('x', replacement)", "budget", 8 << 20},
      {"replacement = ('r'):rep(1e8)", "('xx'):gsub('x', function() return replacement end)", "budget", 8 << 20},
      // A replacement of 150 bytes for each of a million matches: written as
      // it goes, and stopped at the deadline long before the 150 MB.
      {"", "(('x'):rep(1e6)):gsub('x', ('y'):rep(150))", "budget", 100 << 20},
      // Twenty times the 8 MB a __tostring gives, refused before it is written.
      {"big = ('z'):rep(8e6) text = setmetatable({}, {__tostring = function() return big end})",
       "string.format(('%s'):rep(20), text, text, text, text, text, text, text, text, text, text, text, text, text, "
       "text, text, text, text, text, text, text)",
       "budget", 8 << 20},
      // %q of 16 MB, charged for each byte it tests and writes (up to four
      // for a control character): refused before its 16 MB are written.
      {"quoted = ('x'):rep(2^24)", "string.format('%q', quoted)", "budget", 8 << 20},
      // A join of a million numbers, refused for their conversions before it
      // writes its 13 MB.
      {"numbers = {} for i = 1, 1e6 do numbers[i] = i + 0.5 end", "table.concat(numbers)", "budget", 8 << 20},
  };
  for (const auto& c : cases) {
    start();
    ASSERT_EQ(prepare(c.prepared), "") << c.prepared;
    const int64_t before = host->budget()->peakHeapBytes();
    EXPECT_NE(run(c.lua).find(c.error), std::string::npos) << c.lua << ": " << host->lastError();
    EXPECT_LT(host->budget()->peakHeapBytes() - before, c.heapGrowth) << c.lua;
    resetScriptStatics();
  }
}

}  // namespace
}  // namespace game::test

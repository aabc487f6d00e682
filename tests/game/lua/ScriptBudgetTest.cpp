#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BusyGameWork.h"
#include "ScriptFixture.h"

namespace game::test {
namespace {

// The program's mapped memory: LuaJIT keeps its arena in pages of its own,
// which no heap count sees.
long mappedBytes() {
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  return pages * sysconf(_SC_PAGESIZE);
}

class ScriptBudgetTest : public ScriptTest {
 protected:
  // `code` run in a hook of its own, in a frame of its own: a hook stopped
  // by the budget is not called again. The error, or empty.
  std::string runInANewHook(const std::string& code) {
    const std::string hook = "hook" + std::to_string(++hooks_);
    EXPECT_EQ(run(hook + " = run"), "");
    host->endFrame();
    return host->callLua(hook, {kit::Value(code)}).asInt(-1) == 0 ? std::string() : host->lastError();
  }

  // Logged lines holding `text` since `from`.
  static int linesWith(const std::vector<std::string>& log, size_t from, const std::string& text) {
    int count = 0;
    for (size_t i = from; i < log.size(); ++i) count += log[i].find(text) != std::string::npos;
    return count;
  }

 private:
  int hooks_ = 0;
};

TEST(ScriptBudgetWork, WorkThatIsNegativeOrNotANumberCountsAsEndless) {
  lua_State* L = luaL_newstate();
  ASSERT_TRUE(L);
  {
    ScriptBudget budget(L);
    for (double work : {std::nan(""), -1.0, -1e300}) {
      budget.enter();
      EXPECT_TRUE(budget.spend(work)) << work;
      budget.leave();
      budget.endFrame();
    }
    budget.enter();
    EXPECT_FALSE(budget.spend(1000));
    budget.leave();
  }
  lua_close(L);
}

TEST_F(ScriptBudgetTest, LibraryWorkIsChargedItsRealCostBeforeItStarts) {
  // Each refusal is an overrun of its own; the script is not to be stopped for them.
  ScriptBudget::limits.overrunsToStop = 1000;
  start();
  // Each would keep C busy for seconds, or for good; each is refused at once.
  const char* refused[] = {
      "local t = {1, 2, 3} table.insert(t, 2^31, 1)",
      "local t = {1, 2, 3} table.insert(t, -2^31, 1)",
      "local t = {1, 2, 3} table.insert(t, 0/0, 1)",
      "local t = {1, 2, 3} table.concat(t, '', 1, 2^31 - 1)",
      "local s = (' '):rep(2^25) .. '1' while true do tonumber(s) end",
      "local s = ('x = 1 '):rep(2e6) while true do load(s) end",
      "local s = ('x = 1 '):rep(2e6) while true do loadstring(s) end",
      "while true do string.format('%99.99f %d %s', 0/0, 2^62, 0/0) end",
      "while true do string.rep('x', 0/0) string.byte('x', 0/0, 1/0) end",
  };
  for (const char* lua : refused) {
    const double before = threadSeconds();
    EXPECT_NE(runInANewHook(lua).find("budget"), std::string::npos) << lua << ": " << host->lastError();
    // The deadline of a call, and the margin of the watchdog's look and one
    // instruction or refused call.
    EXPECT_LT(threadSeconds() - before, ScriptBudget::limits.callSeconds + 0.4) << lua;
  }
  // What costs little runs as before.
  const std::pair<const char*, const char*> runs[] = {
      {"string.rep('x', 0/0)", ""},
      {"string.rep('ab', 3, ',')", "ab,ab,ab"},
      {"(function() local t = {1, 2, 3} table.insert(t, 1, 0) return table.concat(t, ' ') end)()", "0 1 2 3"},
      {"(function() local t = {1, 2, 3} table.remove(t, 1) return table.concat(t, ' ') end)()", "2 3"},
      {"select('#', table.remove({1, 2, 3}, -2^31)) .. select('#', table.remove({1, 2, 3}, 0/0))", "00"},
      {"tostring(tonumber('  0x10  ')) .. tostring(tonumber('z', 36))", "1635"},
      {"select('#', pcall(function() return 1, 2, 3 end))", "4"},
      {"table.concat({pcall(error, 'no', 0)}, ' ', 2)", "no"},
      {"tostring(setmetatable({}, {__tostring = function() return 'me' end}))", "me"},
      {"select(2, pcall(loadstring('tostring()')))", "[string \"tostring()\"]:1: bad argument #1 to 'tostring' (value expected)"},
  };
  for (const auto& [lua, value] : runs) EXPECT_EQ(eval(lua).asString(), value) << lua << ": " << host->lastError();
  EXPECT_FALSE(host->stopped());
}

TEST_F(ScriptBudgetTest, FastFunctionsCallingThemselvesThroughMetamethodsEndInAnError) {
  // What is tested is that each line ends and the script lives on; a line
  // that recurses to the stack's limit takes tens of milliseconds, and on a
  // busy machine three of them may run past the call's time and stop the
  // script, which is a sound end too but not the one this test looks at.
  unhurried();
  start();
  const char* lines[] = {
      "local t = setmetatable({}, {__tostring = tostring}) tostring(t)",
      "local t = setmetatable({}, {__tostring = tostring}) print(t)",
      "local t = setmetatable({}, {__index = tostring, __tostring = function(s) return s.x end}) tostring(t)",
  };
  for (const char* lua : lines) EXPECT_NE(run(lua), "") << lua;
  // pcall as a call metamethod: the library the game links would crash on it.
  const char* survived[] = {
      "pcall(function() setmetatable({}, {__call = pcall})() end)",
      "pcall(function() setmetatable({}, {__call = xpcall})() end)",
      "setmetatable({}, {__call = pcall})()",
      "local t = setmetatable({}, {__call = pcall}) pcall(t, t, t)",
      "coroutine.wrap(function() pcall(setmetatable({}, {__call = pcall})) end)()",
  };
  for (const char* lua : survived) {
    run(lua);
    EXPECT_EQ(run("survived = true"), "") << lua;
  }
  // Yielding across pcall still works.
  EXPECT_EQ(eval("coroutine.wrap(function() pcall(coroutine.yield, 7) end)()").asInt(), 7);
  EXPECT_EQ(eval("(function() local n = 0 for _ in pairs({1, 2, a = 3}) do n = n + 1 end "
                 "for _, v in ipairs({4, 5}) do n = n + v end return n end)()")
                .asInt(),
            12);
}

TEST_F(ScriptBudgetTest, AnInstructionThatTakesLongIsStoppedAtTheDeadline) {
  start();
  // A comparison of two 32 MB strings takes milliseconds: read between
  // counted instructions, the clock would see the deadline seconds late.
  const double before = threadSeconds();
  EXPECT_NE(run("local a = ('x'):rep(2^25) local b, c = a .. 'y', a .. 'z' while true do local _ = b < c end")
                .find("budget"),
            std::string::npos)
      << host->lastError();
  EXPECT_LT(threadSeconds() - before, ScriptBudget::limits.callSeconds + 0.4);
}

TEST_F(ScriptBudgetTest, OneFramesStallIsBoundedWithTheGamesWorkIncluded) {
  start(R"(
    function load() gameWork(0.3) gameWork(0.3) loaded = true end
    function small() smalls = (smalls or 0) + 1 end)");
  addGameWork(*host);
  host->endFrame();
  const double before = threadSeconds();
  EXPECT_NE(host->callLua("load", {}).asInt(), 0);
  EXPECT_NE(host->lastError().find("budget for this frame"), std::string::npos) << host->lastError();
  EXPECT_TRUE(host->getVar("loaded", "").isNull());
  EXPECT_LT(threadSeconds() - before, ScriptBudget::limits.stallSeconds + 0.3);
  EXPECT_TRUE(host->budget()->frameSpent());
  host->endFrame();
  EXPECT_FALSE(host->budget()->frameSpent());
  EXPECT_LT(host->budget()->longestFrameSeconds(), ScriptBudget::limits.stallSeconds + 0.3);
  // Cut short by the frame's bound, not its own time: not a runaway.
  EXPECT_EQ(host->callLua("small", {}).asInt(-1), 0);
  host->endFrame();
  EXPECT_NE(host->callLua("load", {}).asInt(), 0);
  EXPECT_FALSE(host->stopped());
}

// Two calls of one frame share its time: the second gets what the first
// left, and a third, in a frame whose time is spent, runs not one statement.
// Each call's work is counted on the clock its bound reads: the script's
// own on the processor (os.clock), the game's waiting on the real clock,
// so that a busy machine changes neither what runs whole nor what is cut.
TEST_F(ScriptBudgetTest, TheCallsOfOneFrameShareItsTimeAndALaterOneIsRefused) {
  struct Case {
    const char* bound;
    // The work of one call: more than half of the frame's bound, less than
    // the call's own.
    const char* work;
    // The frame's real-time bound, out of the way where the script's own
    // time is what is shared: a busy machine stretches processor work.
    double stallSeconds;
  };
  const Case cases[] = {
      {"the script's own 150 ms a frame", "local t = threadClock() while threadClock() - t < 0.09 do end", 60},
      {"0.5 s a frame with the game's work that waits", "blockingWork(0.3)", 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound);
    ScriptBudget::limits.stallSeconds = c.stallSeconds;
    start(std::string("entered, done = 0, 0\nfunction hook() entered = entered + 1 ") + c.work +
          " done = done + 1 end");
    addGameWork(*host);
    host->endFrame();
    EXPECT_EQ(host->callLua("hook", {}).asInt(-1), 0) << host->lastError();
    EXPECT_NE(host->callLua("hook", {}).asInt(0), 0);
    EXPECT_NE(host->lastError().find("budget for this frame"), std::string::npos) << host->lastError();
    EXPECT_NE(host->callLua("hook", {}).asInt(0), 0);
    EXPECT_EQ(host->getVar("entered", "").asInt(-1), 2);
    EXPECT_EQ(host->getVar("done", "").asInt(-1), 1);
    // Cut short by the frame, not by its own time: the next frame runs it.
    host->endFrame();
    EXPECT_FALSE(host->budget()->frameSpent());
    EXPECT_EQ(host->callLua("hook", {}).asInt(-1), 0) << host->lastError();
    EXPECT_EQ(host->getVar("done", "").asInt(-1), 2);
    EXPECT_FALSE(host->stopped());
    resetScriptStatics();
  }
}

// The game's work for the script outside any call (a load it asked for,
// carried out in the game's own update) waiting past the frame's bound: no
// call of the script is taken in that frame.
TEST_F(ScriptBudgetTest, TheGamesWaitingOutsideACallSpendsTheFrame) {
  start("entered = 0\nfunction hook() entered = entered + 1 end");
  host->endFrame();
  {
    ScriptBudget::GameWork work;
    std::this_thread::sleep_for(std::chrono::duration<double>(ScriptBudget::limits.stallSeconds));
  }
  EXPECT_TRUE(host->budget()->frameSpent());
  EXPECT_NE(host->callLua("hook", {}).asInt(0), 0);
  EXPECT_EQ(host->getVar("entered", "").asInt(-1), 0);
  host->endFrame();
  EXPECT_GE(host->budget()->longestStallSeconds(), ScriptBudget::limits.stallSeconds);
  EXPECT_EQ(host->callLua("hook", {}).asInt(-1), 0) << host->lastError();
  EXPECT_EQ(host->getVar("entered", "").asInt(-1), 1);
  EXPECT_FALSE(host->stopped());
}

// The large work waits rather than keeps the processor busy: a frame's bound
// is real time, which a busy machine would make processor work overrun.
TEST_F(ScriptBudgetTest, OneHooksGameWorkNeverDisablesAnother) {
  start(R"(
    function big() blockingWork(0.4) end
    function other() receptor_0.x = (others or 0) others = (others or 0) + 1 end)");
  addGameWork(*host);
  for (int frame = 0; frame < 2; ++frame) {
    host->endFrame();
    host->callLua("big", {});
    host->callLua("other", {});
  }
  for (int frame = 0; frame < 3; ++frame) {
    host->endFrame();
    EXPECT_EQ(host->callLua("other", {}).asInt(-1), 0) << host->lastError();
  }
  EXPECT_EQ(host->getVar("others", "").asInt(), 5);
  EXPECT_FALSE(host->stopped());
}

TEST_F(ScriptBudgetTest, AScriptKeepingTheGameSlowIsStoppedWithinAFewSecondsWithOneLine) {
  struct Case {
    const char* update;
    // Frames of a sixtieth of a second each, at most, before the stop.
    int stopsWithin;
  };
  const Case cases[] = {
      // +50 ms of the game's work every frame, each call well inside its limits.
      {"function update() gameWork(0.05) end", 30},
      // 300 ms on 29 frames of every 60.
      {"function update() frame = (frame or 0) + 1 if frame % 60 < 29 then gameWork(0.3) end end", 8},
      // The script's own time, just under the limit of a call, every frame.
      {"function update() local t = threadClock() while threadClock() - t < 0.08 do end end", 20},
  };
  // The frame's real-time bound out of the way: on a busy machine it cuts
  // the script's own loop short, before its share of the window is spent.
  ScriptBudget::limits.stallSeconds = 60;
  for (const auto& c : cases) {
    start(c.update);
    addGameWork(*host);
    const size_t logged = slots.logged.size();
    int frames = 0;
    for (; frames < 600 && !host->stopped(); ++frames) {
      host->executeState("update", {kit::Value(1.0 / 60)});
      host->endFrame();
    }
    EXPECT_TRUE(host->stopped()) << c.update;
    EXPECT_LE(frames, c.stopsWithin) << c.update;
    for (int i = 0; i < 60; ++i) {
      host->executeState("update", {kit::Value(1.0 / 60)});
      host->endFrame();
    }
    // One line for the stop (on a busy machine a call may also be cut short
    // by the frame's real-time bound, which logs an error of its own).
    EXPECT_EQ(linesWith(slots.logged, logged, "stopped for the rest of the song"), 1) << c.update;
    resetScriptStatics();
  }
}

TEST_F(ScriptBudgetTest, TheGamesWorkOutsideACallCountsInTheWindow) {
  start("function update() end");
  for (int frames = 0; frames < 600 && !host->stopped(); ++frames) {
    {
      ScriptBudget::GameWork work;
      const double until = threadSeconds() + 0.05;
      while (threadSeconds() < until) {
      }
    }
    host->endFrame();
  }
  EXPECT_TRUE(host->stopped());
}

TEST_F(ScriptBudgetTest, AScriptWellInsideItsShareRunsOnForAMinute) {
  start(R"(
    function update(elapsed)
      for i = 0, 7 do _G["receptor_" .. i].angle = curBeat * 10 + i end
      local t = {} for i = 1, 200 do t[i] = tostring(i) end
      table.sort(t)
    end)");
  // A minute of a sixty-frame game.
  for (int frame = 0; frame < 3600; ++frame) {
    host->executeState("update", {kit::Value(1.0 / 60)});
    host->endFrame();
  }
  EXPECT_FALSE(host->stopped()) << host->budget()->stopReason();
  EXPECT_EQ(host->errorCount(), 0) << host->lastError();
}

// What a script prints is one line of the log each, cut at 300 bytes, and
// at most the song's count of them.
TEST_F(ScriptBudgetTest, PrintedLinesAreOneLineEachCutShortAndCounted) {
  start();
  const std::string p300(300, 'p');
  const std::pair<const char*, std::string> cases[] = {
      {"print(('p'):rep(300))", p300},
      {"print(('p'):rep(301))", p300 + "... (301 bytes)"},
      {"print(('p'):rep(1e6))", p300 + "... (1000000 bytes)"},
      {"print(('p'):rep(298), 'x')", std::string(298, 'p') + "\\tx"},
      {"print(('p'):rep(299), 'x')", std::string(299, 'p') + "\\t... (301 bytes)"},
      {"print('fake\\nwarning: line', 1, nil, '\\27[2J\\r\\0')", "fake\\nwarning: line\\t1\\tnil\\t\\x1b[2J\\r\\x00"},
      {"print(setmetatable({}, {__tostring = function() return 'a\\rb' end}))", "a\\rb"},
      {"print()", ""},
  };
  for (const auto& [lua, shown] : cases) {
    const size_t before = slots.logged.size();
    EXPECT_EQ(run(lua), "") << lua;
    ASSERT_EQ(slots.logged.size(), before + 1) << lua;
    EXPECT_EQ(slots.logged.back(), "Song script: " + shown) << lua;
  }
  const int left = ScriptBudget::limits.printedLines - int(std::size(cases));
  const size_t before = slots.logged.size();
  EXPECT_EQ(run("for i = 1, " + std::to_string(left + 1) + " do print('line ' .. i) end"), "");
  ASSERT_EQ(slots.logged.size(), before + size_t(left));
  EXPECT_EQ(slots.logged.back(), "Song script: line " + std::to_string(left));
}

TEST_F(ScriptBudgetTest, MemoryStaysFlatOverManyScriptHosts) {
  const auto openAndClose = [this](int count) {
    for (int i = 0; i < count; ++i) {
      start("t = {} for i = 1, 1000 do t[i] = {i} end");
      resetScriptStatics();
    }
  };
  openAndClose(20);
  const long before = mappedBytes();
  openAndClose(300);
  // An arena of some 40 KB kept per host would be 12 MB.
  EXPECT_LT(mappedBytes() - before, 4L << 20);
}

}  // namespace
}  // namespace game::test

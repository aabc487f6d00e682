#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BusyGameWork.h"
#include "ScriptedSongFixture.h"
#include "game/lua/LuaClass.h"
#include "game/lua/ScriptBudget.h"
#include "game/menus/GameOverSubstate.h"
#include "platform/core/Log.h"

namespace game::test {
namespace {

// A hostile song script: `update` runs `body` on the first frame of the
// song, or on every frame. The script must end in a Lua error whose text
// holds `expect` (one of its texts between "|"; read back after the song, so
// an error of the exchange counts too), or be stopped for the song. Where a
// row's work per call is large, the time budget may end it before the heap,
// C stack or count limit does on a slow or busy machine: both are a sound
// end (the unit tests of the song scripts give such rows the time to reach
// their own limit).
struct Hostile {
  const char* name;
  const char* body;
  bool everyFrame;
  const char* expect;
  // Script text before `update`: hooks of the row's own.
  const char* hooks = nullptr;
  // The row's hooks call `late()` first, then wait on `blockingWork(0.02)`
  // again and again, and keep calling the script in a frame whose bound is
  // spent: some of those calls must be refused, and none may reach its
  // first game call.
  bool callsPastTheBound = false;
  // Text the log must hold (what the script wrote, shown escaped).
  const char* logged = nullptr;
};

const Hostile kRows[] = {
    // Recursion through C functions.
    {"gsub callback calling gsub", "local function f(s) return (s:gsub('.', f)) end f('ab')", false,
     "C stack overflow"},
    {"coroutine.wrap calling itself", "local function f() return coroutine.wrap(f)() end f()", false,
     "C stack overflow|budget"},
    {"coroutine.resume nested",
     "local function f() local ok, e = coroutine.resume(coroutine.create(f)) error(e, 0) end f()", false,
     "C stack overflow|budget"},
    {"__tostring printing itself", "local t t = setmetatable({}, {__tostring = function() print(t) end}) print(t)",
     false, "C stack overflow"},
    {"sort comparator sorting", "local function c(a, b) table.sort({1, 2}, c) return a < b end table.sort({1, 2}, c)",
     false, "C stack overflow"},
    {"load reader loading", "local function r() return load(r) end load(r)", false, "C stack overflow"},
    {"game object read through __index",
     "local t t = setmetatable({}, {__index = function() return receptor_4.tweenAlpha(t, 1, 1) end}) "
     "receptor_4.tweenAlpha(t, 1, 1)",
     false, "C stack overflow"},
    // Finalizers.
    {"finalizer raising an error",
     "local p = newproxy(true) getmetatable(p).__gc = function() error('gc') end p = nil collectgarbage()", false,
     "newproxy"},
    {"endless finalizer", "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end", false,
     "newproxy"},
    // Values crossing into the game.
    {"NaN position then a tween", "receptor_4.x = 0/0 receptor_4:tweenPos(0/0, 50, 1)", false, "finite"},
    {"tween of a NaN time", "receptor_4:tweenPos(10, 50, 0/0)", false, "finite"},
    {"global that holds itself",
     "local t = {} t[1] = t downscroll = t cameraAngle = t showOnlyStrums = t mine = t", true, "holds itself"},
    {"global nested without end", "local t = {} mine = t for i = 1, 1e5 do t[1] = {} t = t[1] end", false,
     "nested too deeply"},
    {"health set to NaN", "Game.health = 0/0", false, "health must be a finite number"},
    {"window of a billion pixels", "Window.width = 1e9", false, "width takes numbers"},
    {"camera angle of infinity", "cameraAngle = 1/0 camHudAngle = 0/0 followXOffset = 0/0", true, nullptr},
    // Time where hooks are off or where C does the work.
    {"endless xpcall handler", "xpcall(error, function() while true do end end)", false, "budget"},
    {"backtracking pattern", "local a = ('a'):rep(18) a:find(('a*'):rep(18) .. 'b')", false, "budget"},
    {"backtracking gsub", "local a = ('a'):rep(4000) a:gsub('a-a-a-a-b', '')", false, "budget"},
    {"quadratic plain find", "local s = ('a'):rep(2e6) s:find(('a'):rep(1e6) .. 'b', 1, true)", false, "budget"},
    {"endless loop catching its stop", "while true do pcall(function() while true do end end) end", false, "budget"},
    {"a hundred megabytes copied in a loop", "local s = ('x'):rep(1e8) for i = 1, 1e6 do local u = s:upper() end", false,
     "budget"},
    {"thirty megabytes copied in a loop", "local s = ('x'):rep(3e7) for i = 1, 1e6 do local u = s:upper() end", false,
     "budget"},
    {"inserts at the front of a long table",
     "local t = {} for i = 1, 2e6 do t[i] = i end for i = 1, 1e6 do table.insert(t, 1, i) end", false, "budget"},
    {"every hook just under the budget", "local t = threadClock() while threadClock() - t < 0.08 do end", true,
     "stopped"},
    {"a NaN position to a library call", "local t = {1, 2, 3} while true do table.insert(t, 0/0, 1) end", false,
     "budget"},
    {"NaN and huge widths to string.format",
     "while true do string.format('%99.99f %99d %s', 0/0, 2^62, 0/0) string.rep('x', 0/0) end", false, "budget"},
    {"table.insert at 2^31 in every hook", "local t = {1, 2, 3} table.insert(t, 2^31, 1)", true, "budget"},
    {"table.insert at -2^31 in every hook", "local t = {1, 2, 3} table.insert(t, -2^31, 1)", true, "budget"},
    {"tostring whose __tostring is tostring", "local t = setmetatable({}, {__tostring = tostring}) tostring(t)", true,
     "stack overflow|budget"},
    {"comparing 32 MB strings in a loop",
     "local a = ('x'):rep(2^25) local b, c = a .. 'y', a .. 'z' while true do local _ = b < c end", false, "budget"},
    {"joining 32 MB strings in a loop", "local a = ('x'):rep(2^25) while true do local b = a .. 'y' end", false,
     "budget|not enough memory"},
    {"tonumber on huge strings", "local s = (' '):rep(2^25) .. '1' while true do tonumber(s) end", false, "budget"},
    {"load of a large chunk", "local s = ('x = 1 '):rep(2e6) while true do load(s) end", false, "budget"},
    // Library calls whose work is in C, charged or counted against the deadline.
    {"table.sort of 100,000 references to one 16 MB string",
     "local s = ('x'):rep(2^24) local t = {} for i = 1, 1e5 do t[i] = s end table.sort(t)", false, "budget"},
    {"os.date of a million conversions", "os.date(('%s'):rep(1e6))", false, "budget"},
    {"table.concat of a million non-integer numbers",
     "local t = {} for i = 1, 1e6 do t[i] = i + 0.5 end table.concat(t)", false, "budget"},
    {"string.gsub with a 2 MB replacement", "local r = ('r'):rep(2^21) local s = ('x'):rep(1000) s:gsub('x', r)",
     false, "budget"},
    {"string.format of values whose __tostring gives 16 MB",
     "local big = ('b'):rep(2^24) local t = setmetatable({}, {__tostring = function() return big end}) "
     "string.format(('%s'):rep(10), t, t, t, t, t, t, t, t, t, t)",
     false, "budget"},
    {"string.rep of 200 MB, which fits the heap", "local s = string.rep('x', 2e8)", false, "budget"},
    {"error with a 32 MB message in a loop", "local s = ('e'):rep(2^25) while true do pcall(error, s) end", false,
     "budget"},
    {"table.maxn of a million keys in a loop",
     "local t = {} for i = 1, 1e6 do t[i + 0.5] = i end while true do table.maxn(t) end", false, "budget"},
    {"a pattern with a 4 MB class", "local c = '[' .. ('x'):rep(2^22) .. ']y' local s = ('x'):rep(1e6) s:find(c)",
     false, "budget"},
    {"pcall as a call metamethod inside a pcall", "pcall(function() setmetatable({}, {__call = pcall})() end)", true,
     nullptr},
    // The game's work for the script.
    {"slow game work on 29 of every 60 frames",
     "frame = (frame or 0) + 1 if frame % 60 < 29 then gameWork(0.3) end", true, "stopped"},
    {"24 ms of game work every frame", "gameWork(0.024)", true, "stopped"},
    {"game work past a frame's bound", "for i = 1, 10 do gameWork(0.1) end", true, "budget"},
    // Every hook waits on the game's work (and keeps the processor a little
    // busy, so that the script is stopped for keeping the game slow within
    // a few frames) for longer than a frame's bound.
    {"a call in each hook after the frame's 0.5 s is spent", "spend()", true, "budget for this frame",
     "function spend() late() for i = 1, 40 do blockingWork(0.02) gameWork(0.01) end end\n"
     "stepHit, beatHit, songStart, playerOneTurn, playerTwoTurn, playerOneSing, playerTwoSing = "
     "spend, spend, spend, spend, spend, spend, spend\n",
     true},
    // Memory.
    {"string.rep of a gigabyte", "local s = string.rep('x', 2^30)", false, "not enough memory"},
    {"string doubling", "local s = 'x' while true do s = s .. s end", false, "not enough memory|budget"},
    {"table growth every frame", "big = big or {} for i = 1, 1e5 do big[#big + 1] = {i} end", true,
     "not enough memory|budget"},
    {"coroutines by the ten thousand",
     "cos = cos or {} for i = 1, 1e4 do cos[#cos + 1] = coroutine.create(print) end", true,
     "not enough memory|budget"},
    {"200k tweens per hook", "for i = 1, 200000 do receptor_4:tweenAlpha(1, 10) end", true,
     "tweens at once|budget"},
    {"200k wiggles per hook", "for i = 1, 200000 do createWiggle(1, 1, 1) end", true, "wiggle effects|budget"},
    {"five wiggles every frame", "for i = 1, 5 do createWiggle(1, 1, 1) end", true, "wiggle effects|budget"},
    {"huge sprite name", "makeSprite('logo', string.rep('n', 1e6), false)", false, "bytes long"},
    {"huge picture name", "makeSprite(string.rep('p', 1e6), 'p', false)", false, "bytes long"},
    {"twenty sprites every frame",
     "made = made or 0 for i = 1, 20 do made = made + 1 makeSprite('logo', 's' .. made, false) end", true, "sprites"},
    {"a picture of 20000 x 20000", "makeSprite('huge', 'huge', false)", false, "more than a script may load"},
    // The log.
    {"a new megabyte of error text every frame", "error(string.rep('e', 1e6) .. math.random())", true, "eeee"},
    {"a megabyte printed every frame", "print(string.rep('p', 1e6), math.random())", true, nullptr},
    {"printing \\n, ESC, CR, NUL",
     "print('fake\\nwarning: a line of the game', '\\27[2J', 'cr\\rhere', 'nul\\0here') "
     "print('\\n\\r\\0\\27') "
     "if not named then named = true dad:changeCharacter('dad\\nwarning: a line\\27[0m', 0, 0) end "
     "error('an error\\nwarning: a line of the game\\0')",
     true, "an error", nullptr, false, "fake\\nwarning: a line of the game\\t\\x1b[2J\\tcr\\rhere\\tnul\\x00here"},
};

// What one row measured, printed for the record (asserted only where a row
// says so, with a margin a busy machine stays inside).
struct Figures {
  double longestFrameMs = 0;
  double longestStallMs = 0;
  int refusedCalls = 0;
  double longestAfterFirstStallMs = 0;
  double longestScriptFrameMs = 0;
  double longestAfterStopMs = 0;
  double busiestWindowMs = 0;
  double peakHeapMb = 0;
  int logLines = 0;
  size_t logBytes = 0;
};

class HostileScriptTest : public ScriptedSongFixture, public ::testing::WithParamInterface<Hostile> {
 protected:
  void SetUp() override {
    ScriptedSongFixture::SetUp();
    if (IsSkipped()) return;
    const auto folder = root.path / "assets/data/tovel";
    std::vector<uint8_t> rgba(16 * 16 * 4, 255);
    ASSERT_NE(stbi_write_png((folder / "logo.png").string().c_str(), 16, 16, 4, rgba.data(), 16 * 4), 0);
    // A picture whose header claims 20000 x 20000 pixels.
    const uint8_t header[] = {0x89, 'P',  'N',  'G',  '\r', '\n', 0x1A, '\n', 0,    0,    0,    13,   'I',
                              'H',  'D',  'R',  0,    0,    0x4E, 0x20, 0,    0,    0x4E, 0x20, 8,    6,
                              0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
    std::ofstream(folder / "huge.png", std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
  }

  void writeScript(const Hostile& row) {
    std::string script = row.hooks ? row.hooks : "";
    script += "function update(elapsed)\n";
    if (!row.everyFrame) script += "  if fired then return end\n  fired = true\n";
    script += std::string("  ") + row.body + "\nend\n";
    std::ofstream(root.path / "assets/data/tovel/modchart.lua", std::ios::trunc) << script;
  }

  // Frames until the song reaches `ms`; the wall time of each frame.
  std::vector<double> timedRunTo(const std::shared_ptr<PlayState>& screen, double ms) {
    std::vector<double> frames;
    const auto begin = std::chrono::steady_clock::now();
    stoppedAtMs = -1;
    for (int i = 0; i < 100000 && Conductor::songPosition < ms && !ended(); ++i) {
      const auto start = std::chrono::steady_clock::now();
      waitsThisFrame = 0;
      tick(20);
      mostWaitsInAFrame = std::max(mostWaitsInAFrame, waitsThisFrame);
      const auto end = std::chrono::steady_clock::now();
      frames.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      if (stoppedAtMs < 0 && PlayState::luaModchart && PlayState::luaModchart->stopped())
        stoppedAtMs = std::chrono::duration<double, std::milli>(end - begin).count();
    }
    (void)screen;
    return frames;
  }

  // Wall time from the song's first frame to the script's stop; -1 when
  // it was not stopped.
  double stoppedAtMs = -1;
  // Waits of the game's work for the script (`blockingWork`) begun in the
  // frame being run, and the most in any frame.
  int waitsThisFrame = 0;
  int mostWaitsInAFrame = 0;

  static Figures measure(const std::vector<double>& frames) {
    Figures f;
    bool stalled = false;
    for (double ms : frames) {
      if (stalled) f.longestAfterFirstStallMs = std::max(f.longestAfterFirstStallMs, ms);
      if (ms > 50) stalled = true;
      f.longestFrameMs = std::max(f.longestFrameMs, ms);
    }
    return f;
  }
};

TEST_P(HostileScriptTest, TheScriptGetsItsErrorOrIsStoppedAndTheNextSongPlays) {
  const Hostile& row = GetParam();
  writeScript(row);
  const size_t logBefore = slots.logged.size();

  auto screen = open("tovel");
  ASSERT_TRUE(PlayState::luaModchart) << "the script did not load";
  const std::shared_ptr<ModchartState> host = PlayState::luaModchart;
  addGameWork(*host);
  // `late()`: a game call that counts itself when made in a frame whose
  // bound is spent, which no call may reach.
  int lateCalls = 0;
  host->addCallback("late", [&lateCalls, &host](const std::vector<kit::Value>&) {
    lateCalls += host->budget()->frameSpent();
    return kit::Value();
  });
  // The same waits, counted: each lasts at least its time on any machine.
  host->addCallback("blockingWork", [this](const std::vector<kit::Value>& a) {
    ++waitsThisFrame;
    const double seconds = std::clamp(a.empty() ? 0.0 : a[0].asFloat(0), 0.0, 1.0);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return kit::Value();
  });
  const std::vector<double> frames = timedRunTo(screen, 2000);
  // The game plays on: the song went on to its position on this screen.
  EXPECT_GE(Conductor::songPosition, 2000) << row.name;
  EXPECT_EQ(pxe::PxG::state(), screen) << row.name;
  EXPECT_TRUE(std::isfinite(screen->health)) << row.name;
  EXPECT_TRUE(std::isfinite(pxe::PxG::camera->angle())) << row.name;

  // Read back as a test would, so that a refusal of the exchange shows.
  host->getVar("mine", "");
  const std::string expect = row.expect ? row.expect : "";
  if (expect == "stopped") {
    EXPECT_TRUE(host->stopped()) << row.name << ": " << host->lastError();
  } else if (!expect.empty()) {
    bool found = host->stopped();
    for (size_t at = 0; at <= expect.size();) {
      const size_t bar = std::min(expect.find('|', at), expect.size());
      found = found || host->lastError().find(expect.substr(at, bar - at)) != std::string::npos;
      at = bar + 1;
    }
    EXPECT_TRUE(found) << row.name << ": " << host->lastError();
  }
  Figures figures = measure(frames);
  // On a slow build or a busy machine one operation of the script (a copy
  // of megabytes, say) may run past the frame's bound: the game then
  // abandons the script, with one line, and waited for it no longer than
  // the bound; what its budget counted went with it.
  if (host->abandoned()) {
    EXPECT_LE(host->longestWaitSeconds(), ScriptBudget::limits.stallSeconds + ScriptBudget::limits.graceSeconds + 0.5)
        << row.name;
    EXPECT_EQ(lateCalls, 0) << row.name;
  } else {
    ASSERT_TRUE(host->budget());
    figures.peakHeapMb = double(host->budget()->peakHeapBytes()) / (1 << 20);
    figures.longestScriptFrameMs = host->budget()->longestFrameSeconds() * 1000;
    figures.longestAfterStopMs = host->budget()->longestFrameAfterStopSeconds() * 1000;
    figures.busiestWindowMs = host->budget()->busiestWindowSeconds() * 1000;
    figures.longestStallMs = host->budget()->longestStallSeconds() * 1000;
    figures.refusedCalls = host->budget()->refusedCalls();
    EXPECT_LE(host->budget()->peakHeapBytes(), ScriptBudget::limits.heapBytes) << row.name;
    // No frame stood still for longer than the bound of one frame, the game's
    // work for the script included, and none after the stop for more than a
    // moment: measured on the script's thread, in its own time, so that a
    // busy machine does not count (the margin: the watchdog's look and one
    // instruction).
    EXPECT_LE(host->budget()->longestFrameSeconds(), ScriptBudget::limits.stallSeconds + 0.1) << row.name;
    EXPECT_LE(host->budget()->longestFrameAfterStopSeconds(), 0.05) << row.name;
    EXPECT_EQ(lateCalls, 0) << row.name;
    if (row.callsPastTheBound) {
      EXPECT_GT(host->budget()->refusedCalls(), 0) << row.name;
      // The same bound in real time. How far past it a frame runs on the wall
      // clock depends on how busy the machine is (the figures print it), but
      // a wait of 20 ms lasts at least 20 ms on any machine: a frame begins
      // no more of them than fit in its bound, and the one under way when the
      // bound passes. Running the bound on the processor clock, or anew for
      // each hook, begins many more.
      EXPECT_GT(mostWaitsInAFrame, 0) << row.name;
      EXPECT_LE(mostWaitsInAFrame, static_cast<int>(ScriptBudget::limits.stallSeconds / 0.02) + 1) << row.name;
    }
  }

  // The log holds a few short lines of the script's, however often it
  // fails, and each is one line: nothing the script wrote passes for a
  // line of its own.
  bool heldLogged = row.logged == nullptr;
  for (size_t i = logBefore; i < slots.logged.size(); ++i) {
    const std::string& line = slots.logged[i];
    if (line.find("Song script") != std::string::npos) {
      ++figures.logLines;
      figures.logBytes += line.size();
    }
    EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7F; }))
        << row.name << ": " << kit::logQuote(line);
    heldLogged = heldLogged || line.find(row.logged) != std::string::npos;
  }
  EXPECT_TRUE(heldLogged || host->abandoned()) << row.name << ": the log does not hold " << row.logged;
  EXPECT_LE(figures.logLines, ScriptBudget::limits.printedLines + ModchartState::kLoggedErrors + 3) << row.name;
  EXPECT_LE(figures.logBytes, size_t(32) << 10) << row.name;

  // A plain song next plays normally, without the script.
  screen.reset();
  auto plain = open("quarryclash");
  EXPECT_EQ(PlayState::luaModchart, nullptr);
  EXPECT_EQ(ModchartState::lua, nullptr);
  runTo(plain, 1500);
  EXPECT_GE(Conductor::songPosition, 1500) << row.name;
  EXPECT_EQ(pxe::PxG::state(), plain) << row.name;
  EXPECT_EQ(pxe::PxG::camera->angle(), 0) << row.name;
  EXPECT_FALSE(PlayStateChangeables::useDownscroll) << row.name;

  std::printf("[ figures  ] %-42s longest frame %7.1f ms, after the first stall %7.1f ms, script's longest frame "
              "%7.1f ms (%7.1f ms real), after its stop %5.1f ms, busiest window %6.0f ms, stopped after %6.0f ms, "
              "%d calls refused, at most %d waits a frame, Lua heap peak %6.1f MB, %d log lines (%zu bytes)\n",
              row.name, figures.longestFrameMs, figures.longestAfterFirstStallMs, figures.longestScriptFrameMs,
              figures.longestStallMs, figures.longestAfterStopMs, figures.busiestWindowMs, stoppedAtMs,
              figures.refusedCalls, mostWaitsInAFrame, figures.peakHeapMb, figures.logLines, figures.logBytes);
}

std::string rowName(const ::testing::TestParamInfo<Hostile>& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileScriptTest, ::testing::ValuesIn(kRows), rowName);

// One hook has the game load something large; the hooks that run after it
// in the same frame find the frame's time spent, and are neither failed for
// it at their first game call nor left out for the rest of the song.
TEST_F(ScriptedSongFixture, AHooksLargeLoadLeavesTheOtherHooksOfItsFrameAlone) {
  std::ofstream(root.path / "assets/data/tovel/modchart.lua", std::ios::trunc) << R"(
    function beatHit(beat) if beat == 2 or beat == 3 then gameWork(0.45) end end
    function stepHit(step) steps = (steps or 0) + 1 receptor_4.x = step end
    function update(elapsed) updates = (updates or 0) + 1 receptor_5.x = updates end)";
  auto screen = open("tovel");
  ASSERT_TRUE(PlayState::luaModchart);
  const std::shared_ptr<ModchartState> host = PlayState::luaModchart;
  addGameWork(*host);
  const size_t logBefore = slots.logged.size();
  runTo(screen, 2500);
  const int steps = host->getVar("steps", "int").asInt(0);
  const int updates = host->getVar("updates", "int").asInt(0);
  runTo(screen, 3000);
  EXPECT_GT(host->getVar("steps", "int").asInt(0), steps);
  EXPECT_GT(host->getVar("updates", "int").asInt(0), updates);
  EXPECT_FALSE(host->stopped()) << (host->budget() ? host->budget()->stopReason() : "abandoned");
  for (size_t i = logBefore; i < slots.logged.size(); ++i)
    EXPECT_EQ(slots.logged[i].find("not called again"), std::string::npos) << slots.logged[i];
}

// The player dies of a script's health while the song is up; the program
// then ends with the game-over screen open. The host closes with the play
// screen, while the cameras and characters its objects hold are alive, and
// nothing of it is left for the program's static destructors.
TEST_F(ScriptedSongFixture, TheProgramEndingOverTheGameOverScreenClosesTheScriptFirst) {
  std::ofstream(root.path / "assets/data/tovel/modchart.lua", std::ios::trunc)
      << "function update() Game.health = 'abc' end\n";
  setSetting("InstantRespawn", false);
  auto screen = open("tovel");
  ASSERT_TRUE(PlayState::luaModchart);
  for (int i = 0; i < 100000 && !screen->subState; ++i) tick(20);
  ASSERT_TRUE(std::dynamic_pointer_cast<GameOverSubstate>(screen->subState));
  EXPECT_TRUE(ModchartState::lua);
  screen.reset();

  // As the program's end does it.
  harness.reset();
  EXPECT_EQ(PlayState::luaModchart, nullptr);
  EXPECT_EQ(ModchartState::lua, nullptr);
  EXPECT_TRUE(LuaStorage::ListOfCameras.empty());
  harness = std::make_unique<pxe::test::GameHarness>();
}

}  // namespace
}  // namespace game::test

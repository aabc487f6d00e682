#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "game/chart/Conductor.h"
#include "game/play/WiggleEffect.h"
#include "platform/gfx/ShaderFilter.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/PxState.h"

namespace game::test {
namespace {

struct HostileLine {
  const char* lua;
  const char* error;
};

class ModchartStateTest : public ScriptTest {
 protected:
  // Runs each line in a hook of its own, on a script opened with `limits`
  // (a smaller heap, and no stop for the number of faults: each line is a
  // fault of its own), and expects it to end in a Lua error holding the
  // line's words, the script running on after it.
  void expectEachEndsInItsError(ScriptLimits limits, const std::vector<HostileLine>& lines) {
    const ScriptLimits saved = ScriptBudget::limits;
    limits.heapBytes = 64 << 20;
    limits.overrunsToStop = 1000;
    limits.windowShare = 1000;
    limits.liveTweens = 100;
    ScriptBudget::limits = limits;
    start("function ok() okCalls = (okCalls or 0) + 1 end");
    ScriptBudget::limits = saved;
    int count = 0;
    for (const auto& line : lines) {
      // A hook stopped by the budget is not called again.
      const std::string hook = "line" + std::to_string(++count);
      host->endFrame();
      ASSERT_EQ(run(hook + " = run"), "");
      EXPECT_NE(host->callLua(hook, {kit::Value(line.lua)}).asInt(), 0) << line.lua;
      const std::string error = host->lastError();
      EXPECT_NE(error.find(line.error), std::string::npos) << line.lua << ": " << error;
      EXPECT_LE(ModchartState::heapBytes(), limits.heapBytes);
      EXPECT_EQ(host->callLua("ok", {}).asInt(-1), 0) << "after " << line.lua << ": " << host->lastError();
      EXPECT_FALSE(host->stopped()) << line.lua;
    }
    EXPECT_LE(host->budget()->peakHeapBytes(), limits.heapBytes);
  }
};

TEST_F(ModchartStateTest, PublishesTheGameValuesAsNumbersAfterTheMainChunk) {
  setSetting("scrollSpeed", 1);
  setSetting("downscroll", true);
  setSetting("flashing", false);
  setSetting("fpsCap", 144);
  PlayState::storyDifficulty = 1;
  Conductor::changeBPM(150);
  screen->strumLine->set_y(555);
  screen->camHUD->set_zoom(1.25);
  // The main chunk runs before any global of the host exists.
  start("seenInMain = type(bpm) .. type(Game) .. type(makeSprite) .. type(receptor_0)");
  EXPECT_EQ(host->getVar("seenInMain", "").asString(), "nilnilnilnil");

  const std::pair<const char*, double> globals[] = {
      {"difficulty", 1},   {"bpm", 150},          {"scrollspeed", 2.5},  {"fpsCap", 144},
      {"downscroll", 1},   {"flashing", 0},       {"distractions", 0},   {"curStep", 0},
      {"curBeat", 0},      {"crochet", 100},      {"safeZoneOffset", 166}, {"hudZoom", 1.25},
      {"cameraZoom", 1},   {"followXOffset", 0},  {"showOnlyStrums", 0}, {"strumLine1Visible", 1},
      {"strumLine2Visible", 1}, {"screenWidth", 1280}, {"windowHeight", 720}, {"hudWidth", 1280},
      {"mustHit", 0},      {"strumLineY", 555}};
  for (const auto& [name, value] : globals) {
    kit::Value v = host->getVar(name, "");
    EXPECT_TRUE(v.isFloat()) << name;
    EXPECT_DOUBLE_EQ(v.asFloat(), value) << name;
  }
  // The player's own scroll speed wins over the chart's.
  resetScriptStatics();
  setSetting("scrollSpeed", 3.5);
  start();
  EXPECT_EQ(host->getVar("scrollspeed", "").asFloat(), 3.5);
}

TEST_F(ModchartStateTest, StartSeesTheReceptorsGameWindowAndFunctionsButNotTheScreenObjects) {
  start(R"(
    function start(song)
      seen = song .. ":" .. type(receptor_0) .. type(receptor_7) .. type(receptor_8) .. type(Game) .. type(Window)
        .. type(camGame) .. type(dad)
      for _, f in ipairs({"makeSprite", "setNoteWiggle", "setSustainWiggle", "createWiggle", "setWiggleTime",
                          "setWiggleAmplitude", "setStrumlineY", "getNumberOfNotes"}) do
        seen = seen .. ":" .. type(_G[f])
      end
    end)");
  EXPECT_EQ(host->getVar("seen", "").asString(),
            "test-song:tabletableniltabletablenilnil:function:function:function:function:function:function:function:"
            "function");
  for (const char* name : {"camGame", "camChains", "camHUD", "camHUD2", "camSustains", "camNotes", "dad", "gf",
                           "boyfriend"})
    EXPECT_EQ(eval(std::string("type(") + name + ")").asString(), "table") << name;
}

TEST_F(ModchartStateTest, HooksReceiveTheirArgumentsAndMissingHooksDoNothing) {
  start(R"(
    calls = ""
    local function note(name, ...)
      local parts = {name, select("#", ...)}
      for i = 1, select("#", ...) do parts[#parts + 1] = type((select(i, ...))) .. "=" .. tostring((select(i, ...))) end
      calls = calls .. table.concat(parts, " ") .. ";"
    end
    function songStart(...) note("songStart", ...) end
    function stepHit(...) note("stepHit", ...) end
    function playerOneSing(...) note("playerOneSing", ...) end
    function keyPressed(...) note("keyPressed", ...) end
    function playerTwoTurn(...) note("playerTwoTurn", ...) end)");
  host->executeState("songStart", {kit::Value()});
  host->executeState("stepHit", {kit::Value(12)});
  host->executeState("playerOneSing", {kit::Value(3), kit::Value(1234.5)});
  host->executeState("keyPressed", {kit::Value("left")});
  host->executeState("playerTwoTurn", {});
  host->executeState("beatHit", {kit::Value(3)});
  EXPECT_EQ(host->getVar("calls", "").asString(),
            "songStart 1 nil=nil;stepHit 1 number=12;playerOneSing 2 number=3 number=1234.5;"
            "keyPressed 1 string=left;playerTwoTurn 0;");
  EXPECT_EQ(host->lastError(), "");
}

TEST_F(ModchartStateTest, ValuesReadBackConvertByTheTypeAsked) {
  start();
  struct Case {
    const char* lua;
    const char* type;
    kit::Value expected;
  };
  const Case cases[] = {
      {"false", "bool", false},     {"0", "bool", 0.0},         {"'false'", "bool", false},
      {"'true'", "bool", true},     {"1", "bool", 1.0},         {"true", "bool", true},
      {"'2.5'", "float", 2.5},      {"'12abc'", "int", 12},     {"'x'", "other", "x"},
      {"nil", "float", kit::Value()}, {"print", "", kit::Value()}, {"'7'", "", "7"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(run(std::string("value = ") + c.lua), "");
    kit::Value v = host->getVar("value", c.type);
    EXPECT_TRUE(v == c.expected && v.type() == c.expected.type()) << c.lua << " as " << c.type << ": " << v.asString();
  }
  // What the play screen makes of downscroll: false, 0 and "false" turn it off.
  for (const char* off : {"false", "0", "'false'"}) {
    ASSERT_EQ(run(std::string("downscroll = ") + off), "");
    EXPECT_FALSE(SaveSlotData::truthOf(host->getVar("downscroll", "bool"))) << off;
  }
  for (const char* on : {"true", "1", "'true'"}) {
    ASSERT_EQ(run(std::string("downscroll = ") + on), "");
    EXPECT_TRUE(SaveSlotData::truthOf(host->getVar("downscroll", "bool"))) << on;
  }
  host->setVar("fromGame", true);
  EXPECT_EQ(eval("fromGame").asFloat(), 1);
}

TEST_F(ModchartStateTest, TablesComeBackAsArraysOnlyForKeysOneToN) {
  // Filling tables of 200,000 entries takes a sanitizer build on a busy
  // machine close to a call's time; what is tested here is what comes back.
  unhurried();
  start();
  struct Case {
    const char* lua;
    const char* json;
  };
  const Case cases[] = {
      {"{5, 6, 7}", "[5.0,6.0,7.0]"},
      {"{[0] = 5}", R"({"0":5.0})"},
      {"{[0] = 'a', 'b'}", R"({"0":"a","1":"b"})"},
      {"{[2] = 1}", R"({"2":1.0})"},
      {"{x = {1, {y = true}}}", R"({"x":[1.0,{"y":true}]})"},
      {"{}", "{}"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(run(std::string("value = ") + c.lua), "");
    EXPECT_EQ(host->getVar("value", "").toJsonText(), c.json) << c.lua;
  }
  // A table that holds itself, nests too deep or is too large reads as
  // null, and the refusal is reported.
  const std::pair<const char*, const char*> refused[] = {
      {"value = {}; value.self = value", "holds itself"},
      {"value = {}; local t = value for i = 1, 40 do t[1] = {} t = t[1] end", "nested too deeply"},
      {"value = {} for i = 1, 200000 do value[i] = i end", "too large"},
      {"value = {} local s = string.rep('x', 1e6) for i = 1, 20 do value[i] = s end", "too large"},
      // One past each limit: 33 tables deep, 100001 entries, 16 MB and a byte.
      {"value = {}; local t = value for i = 1, 32 do t[1] = {} t = t[1] end", "more than 32 levels"},
      {"value = {} for i = 1, 100001 do value[i] = i end", "more than 100000 entries"},
      {"value = {string.rep('x', 16 * 2^20 + 1)}", "more than 16777216"},
  };
  for (const auto& [lua, why] : refused) {
    ASSERT_EQ(run(lua), "");
    EXPECT_TRUE(host->getVar("value", "").isNull()) << lua;
    EXPECT_NE(host->lastError().find(why), std::string::npos) << lua << ": " << host->lastError();
  }
  // At each limit the table is taken whole.
  const std::pair<const char*, size_t> taken[] = {
      {"value = {}; local t = value for i = 1, 31 do t[1] = {} t = t[1] end", 1},
      {"value = {} for i = 1, 100000 do value[i] = i end", 100000},
      {"value = {string.rep('x', 16 * 2^20)}", 1},
  };
  for (const auto& [lua, size] : taken) {
    ASSERT_EQ(run(lua), "");
    const kit::Value value = host->getVar("value", "");
    ASSERT_TRUE(value.isArray()) << lua << ": " << host->lastError();
    EXPECT_EQ(value.asArray()->size(), size) << lua;
  }
}

TEST_F(ModchartStateTest, AScriptThatFailsToLoadShowsTheAlertAndLeavesForTheMenu) {
  struct Case {
    const char* what;
    std::string script;
    const char* inMessage;
  };
  const Case cases[] = {
      {"syntax error", "function start( end", "expected"},
      {"error in the main chunk", "error('broken at load')", "broken at load"},
      {"host function in the main chunk", "makeSprite('a', 'b', false)", "makeSprite"},
      {"game object in the main chunk", "local h = Game.health", "Game"},
      {"bytecode", std::string("\x1bLJ\x02") + "garbage", "binary chunks are not accepted"},
  };
  int leaves = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    alerts.clear();
    writeFile(songFolder() / "modchart.lua", c.script + "\nfunction start() started = 1 end\n");
    host = ModchartState::createModchartState(false);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Brel Engine Modcharts");
    EXPECT_EQ(alerts[0].message.rfind("LUA COMPILE ERROR:\n", 0), 0u) << alerts[0].message;
    EXPECT_NE(alerts[0].message.find(c.inMessage), std::string::npos) << alerts[0].message;
    EXPECT_EQ(ModchartState::lua, nullptr);
    // The play screen's later calls find no script.
    host->executeState("start", {kit::Value("test-song")});
    host->registerScreenObjects(*screen);
    EXPECT_TRUE(host->getVar("started", "").isNull());
    // The play screen is told to leave (once it is up: see the scripted
    // song tests), and nothing has switched while it is being made.
    if (host->failedToLoad()) ++leaves;
    EXPECT_FALSE(pxe::PxG::game && pxe::PxG::game->_requestedState &&
                 pxe::PxG::game->_requestedState->classInfo().name() == "game.menus.MainMenuState");
  }
  EXPECT_EQ(leaves, 5);

  // A missing script file fails the same way.
  alerts.clear();
  std::filesystem::remove(songFolder() / "modchart.lua");
  host = ModchartState::createModchartState(false);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].message.find("cannot open assets/data/test-song/modchart.lua"), std::string::npos);
  EXPECT_TRUE(host->failedToLoad());

  // So does a script over the size bound, refused by its size, unread (the
  // file is sparse: a script of gigabytes takes no disk); one at the bound
  // is read, and its text fails to compile.
  for (const size_t size : {ModchartState::kMaxScriptBytes, ModchartState::kMaxScriptBytes + 1}) {
    SCOPED_TRACE(size);
    alerts.clear();
    writeFile(songFolder() / "modchart.lua", "");
    std::filesystem::resize_file(songFolder() / "modchart.lua", size);
    host = ModchartState::createModchartState(false);
    ASSERT_EQ(alerts.size(), 1u);
    const bool past = size > ModchartState::kMaxScriptBytes;
    EXPECT_EQ(alerts[0].message.find("cannot open assets/data/test-song/modchart.lua: it is larger than 8388608 bytes") !=
                  std::string::npos,
              past)
        << alerts[0].message;
    EXPECT_TRUE(host->failedToLoad());
  }
}

TEST_F(ModchartStateTest, AnErrorInAHookEndsThatHookOnlyAndIsReportedOnce) {
  start(R"(
    count = 0
    function update(elapsed)
      count = count + 1
      if count == 2 then error("bad frame") end
      after = count
    end)");
  for (int i = 0; i < 4; ++i) host->executeState("update", {kit::Value(1.0 / 120)});
  EXPECT_EQ(host->getVar("count", "").asInt(), 4);
  EXPECT_EQ(host->getVar("after", "").asInt(), 4);
  EXPECT_NE(host->lastError().find("bad frame"), std::string::npos);
  // A hook failing every frame is logged once.
  ASSERT_EQ(run("function update() error('again') end"), "");
  for (int i = 0; i < 3; ++i) host->executeState("update", {kit::Value(0.1)});
  int lines = 0;
  for (const auto& line : slots.logged) lines += line.find("again") != std::string::npos;
  EXPECT_EQ(lines, 1);
  // An error value that is no text is dropped without harm.
  EXPECT_NE(host->callLua("run", {kit::Value("error({})")}).asInt(), 0);
}

TEST_F(ModchartStateTest, ForbiddenLibrariesAndFunctionsAreAbsent) {
  start();
  struct Case {
    const char* lua;
    bool runs;
  };
  const Case cases[] = {
      {"assert(io == nil)", true},
      {"io.open('x', 'w')", false},
      {"os.execute('touch escaped')", false},
      {"assert(os.execute == nil and os.remove == nil and os.rename == nil and os.getenv == nil and os.exit == nil)",
       true},
      {"require('os')", false},
      {"assert(package == nil and debug == nil and ffi == nil and jit == nil and module == nil)", true},
      {"loadfile('modchart.lua')", false},
      {"dofile('modchart.lua')", false},
      {"assert(string.dump == nil and (''):len() == 0)", true},
      // Bytecode made elsewhere is refused by both loaders.
      {"local f, e = loadstring('\\27LJ\\2\\0') assert(f == nil and e:find('binary'))", true},
      {"local f, e = load(function() if not done then done = true return '\\27LJ' end end) assert(f == nil)", true},
      {"assert(loadstring('return 1 + 1')() == 2)", true},
      {"assert(math.abs(math.sin(0)) == 0 and bit.band(6, 3) == 2 and #string.rep('a', 3) == 3)", true},
      {"assert(type(os.time()) == 'number' and type(os.clock()) == 'number' and type(os.date('%Y')) == 'string')",
       true},
      {"assert(table.concat({'a', 'b'}) == 'ab' and coroutine.wrap(function() return 7 end)() == 7)", true},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.lua).empty(), c.runs) << c.lua << ": " << host->lastError();
  EXPECT_FALSE(std::filesystem::exists("escaped"));
  EXPECT_FALSE(std::filesystem::exists("x"));
}

// A song's script prints its first 50 lines to the log, each cut at 300
// bytes; what it prints past them is dropped.
TEST_F(ModchartStateTest, ASongPrintsItsFirstFiftyLinesEachCutShort) {
  struct Case {
    int lines;
    int bytes;
    std::string more;  // further arguments of each print
    int shown;
    std::string text;  // each line's, after "Song script: "
  };
  const Case cases[] = {
      {50, 3, "", 50, "ppp"},
      {51, 3, "", 50, "ppp"},
      {1, 300, "", 1, std::string(300, 'p')},
      {1, 301, "", 1, std::string(300, 'p') + "... (301 bytes)"},
      // Arguments joined by tabs (shown escaped), the line cut as a whole;
      // the length shown is what was read up to the cut.
      {1, 298, ", 'x'", 1, std::string(298, 'p') + "\\tx"},
      {1, 299, ", 'x'", 1, std::string(299, 'p') + "\\t... (301 bytes)"},
      {1, 300, ", 'x'", 1, std::string(300, 'p') + "... (302 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " lines of " << c.bytes << " bytes");
    start();
    const size_t before = slots.logged.size();
    // Over several hooks: the count is the song's, not a call's.
    for (int printed = 0; printed < c.lines; printed += 20)
      ASSERT_EQ(run("for i = 1, " + std::to_string(std::min(20, c.lines - printed)) + " do print(string.rep('p', " +
                    std::to_string(c.bytes) + ")" + c.more + ") end"),
                "");
    int shown = 0;
    for (size_t i = before; i < slots.logged.size(); ++i) {
      const std::string& line = slots.logged[i];
      const size_t at = line.find("Song script: ");
      if (at == std::string::npos) continue;
      ++shown;
      EXPECT_EQ(line.substr(at + 13), c.text);
    }
    EXPECT_EQ(shown, c.shown);
    host->die();
  }
}

// The first five faults of a song are logged; past them one line counts the
// rest when the script closes.
TEST_F(ModchartStateTest, ASongLogsItsFirstFiveFaultsThenCountsTheRest) {
  for (const int faults : {ModchartState::kLoggedErrors, ModchartState::kLoggedErrors + 1}) {
    SCOPED_TRACE(testing::Message() << faults << " faults");
    start();
    const size_t before = slots.logged.size();
    for (int i = 1; i <= faults; ++i) EXPECT_NE(run("error('fault number " + std::to_string(i) + "')"), "");
    host->die();
    int logged = 0, counts = 0;
    for (size_t i = before; i < slots.logged.size(); ++i) {
      logged += slots.logged[i].find("fault number") != std::string::npos;
      counts += slots.logged[i].find("1 more line was not logged") != std::string::npos;
    }
    EXPECT_EQ(logged, 5);
    EXPECT_EQ(counts, faults > 5 ? 1 : 0);
  }
}

TEST_F(ModchartStateTest, AHookThatRunsForeverIsStoppedAndNotCalledAgain) {
  const ScriptLimits limits = ScriptBudget::limits;
  ScriptBudget::limits.instructions = 2'000'000;
  start(R"(
    function update() updates = (updates or 0) + 1 while true do end end
    function beatHit() while true do pcall(function() while true do end end) end end
    function stepHit(step) lastStep = step local n = 0 for i = 1, 100000 do n = n + i end end)");
  // Each call in a frame of its own, as the game makes them: the calls of
  // one frame share its time.
  host->endFrame();
  EXPECT_NE(host->callLua("update", {kit::Value(0.1)}).asInt(), 0);
  EXPECT_NE(host->lastError().find("budget"), std::string::npos) << host->lastError();
  // Catching the stop does not let the script carry on.
  host->endFrame();
  EXPECT_NE(host->callLua("beatHit", {kit::Value(4)}).asInt(), 0);
  // Other hooks, with work well inside the budget, run on every call.
  for (int step = 1; step <= 30; ++step) {
    host->endFrame();
    EXPECT_EQ(host->callLua("stepHit", {kit::Value(step)}).asInt(), 0) << host->lastError();
  }
  EXPECT_EQ(host->getVar("lastStep", "").asInt(), 30);
  // The runaway hook is left alone from then on.
  host->endFrame();
  host->executeState("update", {kit::Value(0.1)});
  EXPECT_EQ(host->getVar("updates", "").asInt(), 1);
  ScriptBudget::limits = limits;
}

TEST_F(ModchartStateTest, AMainChunkThatRunsForeverFailsToLoad) {
  const ScriptLimits limits = ScriptBudget::limits;
  ScriptBudget::limits.instructions = 2'000'000;
  writeFile(songFolder() / "modchart.lua", "while true do end");
  host = ModchartState::createModchartState(false);
  ScriptBudget::limits = limits;
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].message.find("budget"), std::string::npos);
  EXPECT_EQ(ModchartState::lua, nullptr);
}

TEST_F(ModchartStateTest, APercentInAnErrorTextIsTakenLiterally) {
  start();
  // An object whose name carries format directives, known to the script
  // but to no list of sprites.
  auto ghost = std::make_shared<LuaSprite>(nullptr, "%s%n%d");
  host->registerObject(ghost);
  EXPECT_EQ(run("_G['%s%n%d']:tweenAlpha(0, 1)"), "Failure to tween (couldn't find sprite %s%n%d)");
  EXPECT_EQ(run("error('100%s done %n', 0)"), "100%s done %n");
}

TEST_F(ModchartStateTest, FunctionsTakeAtMostFiveArguments) {
  start();
  EXPECT_EQ(run("getNumberOfNotes(1, 2, 3, 4, 5)"), "");
  EXPECT_EQ(run("getNumberOfNotes(1, 2, 3, 4, 5, 6)"), "> 5 arguments is not supported");
}

TEST_F(ModchartStateTest, TheHostClosesWithItsOwnPlayScreenOnly) {
  start("function update() updates = (updates or 0) + 1 end");
  auto other = makeScreen();
  // Another screen going away leaves this song's script alone.
  ModchartState::closeWith(other.get());
  EXPECT_EQ(PlayState::luaModchart, host);
  EXPECT_NE(ModchartState::lua, nullptr);
  // Its own screen's destruction closes it, on every way out.
  screen->destroy();
  EXPECT_EQ(PlayState::luaModchart, nullptr);
  EXPECT_EQ(ModchartState::lua, nullptr);
  EXPECT_TRUE(LuaCharacter::ListOfCharacters.empty());
  EXPECT_TRUE(LuaStorage::objectProperties.empty());
  // A host kept by mistake calls nothing after that.
  host->executeState("update", {kit::Value(0.1)});
  EXPECT_TRUE(host->getVar("updates", "").isNull());
}

TEST_F(ModchartStateTest, TheScriptsHeapIsMeasuredWhileItIsOpen) {
  EXPECT_EQ(ModchartState::heapBytes(), 0);
  start("function fill() big = {} for i = 1, 100000 do big[i] = i end end");
  const int64_t empty = ModchartState::heapBytes();
  EXPECT_GT(empty, 0);
  // 100,000 numbers in an array part take 8 bytes each.
  host->callLua("fill", {});
  EXPECT_GE(ModchartState::heapBytes() - empty, 800000);
  screen->destroy();
  EXPECT_EQ(ModchartState::heapBytes(), 0);
}

// The script engine maps the pages of a state's heap itself, outside the
// program's allocator: closing the state must unmap them, or every song's
// script keeps its pages for the rest of the program.
TEST_F(ModchartStateTest, ClosingTheScriptGivesBackThePagesOfItsHeap) {
  start("kept = {}");
  lua_getglobal(ModchartState::lua, "kept");
  const auto page = reinterpret_cast<uintptr_t>(lua_topointer(ModchartState::lua, -1)) & ~uintptr_t{4095};
  lua_pop(ModchartState::lua, 1);
  auto mapped = [page] { return msync(reinterpret_cast<void*>(page), 4096, MS_ASYNC) == 0; };
  ASSERT_TRUE(mapped());
  screen->destroy();
  ASSERT_EQ(ModchartState::lua, nullptr);
  EXPECT_FALSE(mapped());
}

TEST_F(ModchartStateTest, ANewSongOpensAFreshStateAndItsObjectsWin) {
  start("function start() first = true end");
  auto firstDad = PlayState::dad;
  // The next song's screen, its script started while the old host is left
  // open by a path that forgot it.
  screen = makeScreen();
  start("");
  EXPECT_TRUE(eval("first").isNull());
  ASSERT_EQ(run("dad.x = 321"), "");
  EXPECT_EQ(PlayState::dad->x(), 321);
  EXPECT_NE(firstDad->x(), 321);
  EXPECT_EQ(LuaCharacter::ListOfCharacters.size(), 3u);
}

// Each hostile line ends in a Lua error in its hook (never a signal, a hang
// or an exit) whose text holds its own words, and the script runs normally
// on the next call.
TEST_F(ModchartStateTest, EndlessWorkEndsOnTheTimeBudgetAndTheScriptRunsOn) {
  // Work where hooks are off or where C does it: only the clock ends these,
  // the call's own on the processor. The frame's real-time bound is out of
  // the way: on a busy machine it would end the line first and leave the
  // next hook no time in that frame.
  ScriptLimits limits = ScriptBudget::limits;
  limits.stallSeconds = 20;
  expectEachEndsInItsError(
      limits,
      {
          {"xpcall(error, function() while true do end end)", "budget"},
          {"local a = ('a'):rep(18) a:find(('a*'):rep(18) .. 'b')", "budget"},
          {"local a = ('a'):rep(5000) a:gsub('a-a-a-a-b', '')", "budget"},
          {"local s = ('a'):rep(1e6) local n = ('a'):rep(5e5) .. 'b' s:find(n, 1, true)", "budget"},
          {"while true do pcall(error) end", "budget"},
          {"local s = ('x'):rep(4e6) for i = 1, 1e6 do local u = s:upper() end", "budget"},
      });
}

TEST_F(ModchartStateTest, HostileLinesEndInTheirOwnErrorAndTheScriptRunsOn) {
  // Time enough that the limit each line is about ends it, however slow or
  // busy the machine: the C stack, the heap, the instruction count and the
  // caps on what scripts make do not depend on its speed.
  ScriptLimits limits = ScriptBudget::limits;
  limits.callSeconds = limits.frameSeconds = limits.stallSeconds = 20;
  expectEachEndsInItsError(
      limits,
      {
          // Recursion through C functions.
          {"local function f(s) return (s:gsub('.', f)) end f('ab')", "C stack overflow"},
          {"local function f() return coroutine.wrap(f)() end f()", "C stack overflow"},
          {"local function f() local c = coroutine.create(f) local ok, e = coroutine.resume(c) error(e, 0) end f()",
           "C stack overflow"},
          {"local t t = setmetatable({}, {__tostring = function() print(t) return '' end}) print(t)",
           "C stack overflow"},
          {"local function c(a, b) table.sort({1, 2}, c) return a < b end table.sort({1, 2}, c)", "C stack overflow"},
          {"local t t = setmetatable({}, {__index = function() return receptor_0.tweenAlpha(t, 1, 1) end}) "
           "receptor_0.tweenAlpha(t, 1, 1)",
           "C stack overflow"},
          {"local function r() return loadstring(r) end loadstring(r)", "C stack overflow"},
          // Finalizers are not to be had.
          {"assert(newproxy == nil) newproxy(true)", "attempt to call global 'newproxy'"},
          // Endless work the instruction count ends.
          {"while true do end", "budget"},
          // Memory.
          {"local s = string.rep('x', 2^30)", "not enough memory"},
          {"local t = {} for i = 1, 1e8 do t[i] = {} end", "not enough memory"},
          {"local s = 'x' while true do s = s .. s end", "not enough memory"},
          // Values the game would misbehave with.
          {"Game.health = 0/0", "health must be a finite number"},
          {"receptor_0.x = 1/0", "x must be a finite number"},
          {"receptor_0:tweenPos(0/0, 1, 1)", "a tween's x must be a finite number"},
          {"receptor_0:tweenAlpha(1, -1)", "a tween's time must be a finite number"},
          {"setStrumlineY(0/0)", "setStrumlineY: argument #1 is not a finite number"},
          // What scripts make the game allocate.
          {"for i = 1, 200000 do receptor_0:tweenAlpha(1, 10) end", "tweens at once"},
          {"for i = 1, 200000 do createWiggle(1, 1, 1) end", "wiggle effects"},
          {"makeSprite(string.rep('x', 1e6), 'big', false)", "bytes long"},
          {"makeSprite('logo', string.rep('x', 1e6), false)", "bytes long"},
          {"local t = {} t[1] = t makeSprite(t, 'a', false)", "holds itself"},
          {"makeSprite(string.rep('x', 2e6), 'a', false)", "too large"},
      });
}

}  // namespace
}  // namespace game::test

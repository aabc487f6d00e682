#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "LongOperation.h"
#include "ScriptFixture.h"
#include "game/lua/ScriptThread.h"

namespace game::test {
namespace {

// What a wait past the frame's bound may add on a busy machine: the game's
// thread woken late, never a script's operation finishing.
constexpr double kWakeSlack = 0.5;

double frameBound() { return ScriptBudget::limits.stallSeconds + ScriptBudget::limits.graceSeconds; }

class AbandonedScriptTest : public ScriptTest {
 protected:
  void TearDown() override {
    HeldOperation::instance().release();
    ScriptTest::TearDown();
    waitForAbandonedScripts();
  }

  // Runs `code` in the script's state outside any call, where no budget
  // runs: the script's own preparation, done quickly.
  static std::string prepare(const std::string& code) {
    lua_State* L = ModchartState::lua;
    if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0) return {};
    std::string error = lua_tostring(L, -1);
    lua_pop(L, 1);
    return error;
  }

  // Frames of the play screen while the abandoned script's operation runs:
  // each calls the script's hooks and reads its globals, as the play
  // screen does. Returns how many were made.
  int framesWhileAbandonedRuns() {
    int frames = 0;
    EXPECT_TRUE(waitFor([&] {
      host->endFrame();
      host->setVar("songPos", frames);
      host->executeState("update", {kit::Value(0.016)});
      EXPECT_TRUE(host->getVar("cameraAngle", "float").isNull());
      ++frames;
      return ModchartState::abandonedRunning() == 0;
    })) << "the abandoned operation still runs after 300 s";
    return frames;
  }

  // A song after an abandoned one plays with its own script.
  void nextSongHasItsScript() {
    start("function update() updates = (updates or 0) + 1 end");
    ASSERT_NE(ModchartState::lua, nullptr);
    for (int i = 0; i < 3; ++i) {
      host->endFrame();
      host->executeState("update", {kit::Value(0.016)});
    }
    EXPECT_EQ(host->getVar("updates", "").asFloat(), 3);
    EXPECT_FALSE(host->abandoned());
  }
};

TEST_F(AbandonedScriptTest, AnOperationPastTheFrameIsLeftToItselfAndTheGameGoesOn) {
  LogLines log;
  start("function hang() held() healthAfter = true end function update() updates = (updates or 0) + 1 end");
  auto& held = HeldOperation::instance();
  held.install();
  EXPECT_EQ(run("x = 1"), "");

  host->endFrame();
  host->callLua("hang", {});
  EXPECT_TRUE(waitFor([&] { return held.entered(); }));
  EXPECT_TRUE(host->abandoned());
  EXPECT_TRUE(host->stopped());
  EXPECT_EQ(ModchartState::lua, nullptr);
  EXPECT_EQ(ModchartState::abandonedRunning(), 1);
  EXPECT_LE(host->longestWaitSeconds(), frameBound() + kWakeSlack);
  EXPECT_EQ(log.count("abandoned"), 1) << log.all();
  // The script's objects are the game's again.
  EXPECT_TRUE(LuaStorage::objectProperties.empty());

  // Frame after frame, the host neither waits nor calls the script, and
  // the one line stays one.
  for (int frame = 0; frame < 50; ++frame) {
    host->endFrame();
    host->executeState("update", {kit::Value(0.016)});
    host->setVar("songPos", frame);
    EXPECT_TRUE(host->getVar("updates", "").isNull());
  }
  EXPECT_LE(host->longestWaitSeconds(), frameBound() + kWakeSlack);
  EXPECT_EQ(log.count("abandoned"), 1);
  // The abandoned script's thread, nothing more.
  EXPECT_EQ(ScriptThread::running(), 1);

  // Let go, it closes its state and its thread ends.
  held.release();
  EXPECT_TRUE(waitFor([] { return ModchartState::abandonedRunning() == 0; }));
  EXPECT_TRUE(waitFor([] { return ScriptThread::running() == 0; })) << ScriptThread::running() << " threads";
  EXPECT_EQ(log.count("Song script"), 1) << log.all();
  nextSongHasItsScript();
}

// At most one abandoned script runs: at one, the next song plays without
// its script, with one line; at none, with it.
TEST_F(AbandonedScriptTest, ASongStartedBesideAnAbandonedScriptPlaysWithoutItsOwn) {
  start("function hang() held() end");
  auto& held = HeldOperation::instance();
  held.install();
  host->endFrame();
  host->callLua("hang", {});
  ASSERT_TRUE(host->abandoned());
  ASSERT_EQ(ModchartState::abandonedRunning(), 1);

  {
    LogLines log;
    start("started = true function update() updates = 1 end");
    EXPECT_EQ(ModchartState::lua, nullptr);
    EXPECT_FALSE(host->failedToLoad());
    EXPECT_TRUE(alerts.empty());
    host->endFrame();
    host->executeState("update", {kit::Value(0.016)});
    EXPECT_TRUE(host->getVar("started", "").isNull());
    EXPECT_EQ(log.count("not started"), 1) << log.all();
  }
  held.release();
  EXPECT_TRUE(waitFor([] { return ModchartState::abandonedRunning() == 0; }));
  nextSongHasItsScript();
}

// The program ends at once with an abandoned script still in its
// operation, and what that script holds is no leak.
TEST_F(AbandonedScriptTest, TheProgramEndsWhileAnAbandonedScriptStillRuns) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        start("function hang() held() end");
        HeldOperation::instance().install();
        host->endFrame();
        host->callLua("hang", {});
        if (!host->abandoned() || ModchartState::abandonedRunning() != 1) std::_Exit(3);
        // The game's own objects go as the program's end has them go.
        resetScriptStatics();
        host.reset();
        screen.reset();
        harness.reset();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Keys that share one slot of the table hash make single operations of the
// virtual machine run for seconds (quadratic in the keys): a compile, a
// store that rebuilds the table. The game waits for none past the frame's
// bound. Its own walk of such a table stops at its entry limit and is not
// even long.
TEST_F(AbandonedScriptTest, OperationsOnKeysThatShareOneSlotNeverHoldTheFrame) {
  struct Row {
    const char* what;
    const char* build;
    const char* operation;
    bool abandons;
    const char* error;
  };
  const char* const table = "while not moreKeys(65536, 1e6) do end t = {} for i = 1, 65536 do t[collide[i]] = true end";
  const Row rows[] = {
      {"a compile of a constructor of the keys", "while not moreKeys(65536, 1e6) do end text = constructor(65536)",
       "f = load(text)", true, ""},
      {"a store that rebuilds a full table of the keys", table, "t[0.5] = true", true, ""},
      {"the game's walk of the table, given to a game call", table, "getNumberOfNotes(t)", false,
       "more than 1000 entries"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LogLines log;
    start(kCollidingKeys);
    ASSERT_EQ(prepare(row.build), "");
    const std::string error = run(row.operation);
    std::printf("[ collide ] %-55s waited %.3f s\n", row.what, host->longestWaitSeconds());
    EXPECT_LE(host->longestWaitSeconds(), frameBound() + kWakeSlack);
    if (!row.abandons) {
      EXPECT_NE(error.find(row.error), std::string::npos) << error;
      EXPECT_FALSE(host->abandoned());
      EXPECT_EQ(run("x = 1"), "");
      continue;
    }
    // The operation may have ended within the bound on a fast machine; when
    // it did not, the script is gone and the frames go on while it runs.
    if (host->abandoned()) {
      EXPECT_EQ(log.count("abandoned"), 1) << log.all();
      const int frames = framesWhileAbandonedRuns();
      std::printf("[ collide ] %-55s %d frames while it ran on\n", row.what, frames);
    }
    nextSongHasItsScript();
  }

  // The keys in the song's own script, a main chunk of 1.4 MB: no alert, the
  // song plays on without its script when the compile is abandoned.
  start(kCollidingKeys);
  ASSERT_EQ(prepare("while not moreKeys(65536, 1e6) do end text = constructor(65536)"), "");
  const std::string text = host->getVar("text", "").asString();
  ASSERT_GT(text.size(), 1000000u);
  LogLines log;
  start("t = " + text.substr(std::string("return ").size()));
  EXPECT_LE(host->longestWaitSeconds(), frameBound() + kWakeSlack);
  EXPECT_TRUE(alerts.empty());
  EXPECT_FALSE(host->failedToLoad());
  if (host->abandoned()) {
    EXPECT_EQ(log.count("abandoned"), 1) << log.all();
    framesWhileAbandonedRuns();
  }
  nextSongHasItsScript();
}

// Not part of the suite: the figures of the long operations, one frame's
// wait on the script for each, and the memory and threads over ten songs
// whose scripts are abandoned. Run with --gtest_also_run_disabled_tests.
TEST_F(AbandonedScriptTest, DISABLED_FiguresOfLongOperations) {
  const char* const table = "while not moreKeys(65536, 1e6) do end t = {} for i = 1, 65536 do t[collide[i]] = true end";
  struct Row {
    const char* what;
    const char* build;
    const char* operation;
  };
  const Row rows[] = {
      {"unpack(t, 1, 7990) on the table", table, "unpack(t, 1, 7990)"},
      {"the host's collection after running out of heap",
       "hold = {} for i = 1, 2.5e6 do hold[i] = {} end",
       "hold = nil local big = string.rep('x', 90 * 2^20)"},
  };
  for (const Row& row : rows) {
    start(kCollidingKeys);
    ASSERT_EQ(prepare(row.build), "");
    const std::string error = run(row.operation);
    // The frames after it: the host's collection runs while they go on.
    for (int frame = 0; frame < 5 && !host->abandoned(); ++frame) run("x = 1");
    std::printf("[ figures ] %-50s longest wait %.3f s%s (%s)\n", row.what, host->longestWaitSeconds(),
                host->abandoned() ? ", abandoned" : "", error.substr(0, 60).c_str());
    waitForAbandonedScripts();
  }
  // The keys in the song's own script: its main chunk.
  start(kCollidingKeys);
  ASSERT_EQ(prepare("while not moreKeys(65536, 1e6) do end text = constructor(65536)"), "");
  const std::string text = host->getVar("text", "").asString();
  ASSERT_GT(text.size(), 1000000u);
  start("t = " + text.substr(7));
  std::printf("[ figures ] %-50s longest wait %.3f s%s, %zu bytes\n", "the keys in the song's main chunk",
              host->longestWaitSeconds(), host->abandoned() ? ", abandoned" : "", text.size());
  EXPECT_TRUE(alerts.empty());
  waitForAbandonedScripts();

  // Ten songs in a row, each abandoned in a compile.
  const int threadsBefore = threadCount();
  for (int song = 1; song <= 10; ++song) {
    start(kCollidingKeys);
    ASSERT_EQ(prepare("while not moreKeys(65536, 1e6) do end text = constructor(65536)"), "");
    run("f = load(text)");
    const bool abandoned = host->abandoned();
    const int threadsWhileItRuns = threadCount();
    const int frames = abandoned ? framesWhileAbandonedRuns() : 0;
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
      std::fclose(statm);
    }
    std::printf("[ figures ] song %2d: %s, %d frames while it ran, %d threads while it ran, %d after, %ld MB resident\n",
                song, abandoned ? "abandoned" : "ran through", frames, threadsWhileItRuns, threadCount(),
                resident * 4096 / (1 << 20));
    EXPECT_LE(threadsWhileItRuns, threadsBefore + 4);
  }
  resetScriptStatics();
  EXPECT_TRUE(waitFor([&] { return threadCount() <= threadsBefore; }));
}

// Each name the script gives the game is measured before it is copied: at
// the name bound it is taken, one byte past it refused.
TEST_F(AbandonedScriptTest, NamesAreTakenAtTheirBoundAndRefusedOnePast) {
  struct Row {
    const char* what;
    const char* atTheBound;
    const char* taken;  // what the call at the bound ends in; empty: runs through
    const char* onePast;
    const char* refusal;
  };
  const Row rows[] = {
      {"an animation's name", "dad:playAnim(string.rep('a', 200))", "", "dad:playAnim(string.rep('a', 201))",
       "the animation's name is 201 bytes long; at most 200"},
      {"a tween's object", "camGame.tweenPos({id = string.rep('i', 200)}, 1, 1, 1)", "couldn't find camera",
       "camGame.tweenPos({id = string.rep('i', 201)}, 1, 1, 1)", "the object's id is 201 bytes long; at most 200"},
      {"a chunk's name", "assert(load('x = 1', string.rep('n', 200)))", "", "assert(load('x = 1', string.rep('n', 201)))",
       "the chunk's name is 201 bytes long; at most 200"},
      {"a wiggle's id", "setWiggleTime(string.rep('w', 200), 1)", "No wiggle effect",
       "setWiggleTime(string.rep('w', 201), 1)", "argument #1 is 201 bytes long; at most 200"},
  };
  start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string taken = run(row.atTheBound);
    if (*row.taken)
      EXPECT_NE(taken.find(row.taken), std::string::npos) << taken;
    else
      EXPECT_EQ(taken, "");
    const std::string refused = run(row.onePast);
    EXPECT_NE(refused.find(row.refusal), std::string::npos) << refused;
  }
  // A property key of any length names no property, and is never copied.
  EXPECT_EQ(run("assert(Game[string.rep('k', 2^20)] == nil) Game[string.rep('k', 2^20)] = 1"), "");
  EXPECT_EQ(run("assert(Game[string.rep('k', 200)] == nil)"), "");
}

// A game call walks a table only up to its entry limit: a table of 1000
// entries is taken, one of 1001 refused, whatever its keys.
TEST_F(AbandonedScriptTest, AGameCallsWalkStopsAtItsEntryLimit) {
  start();
  const std::pair<const char*, const char*> rows[] = {
      {"local t = {} for i = 1, 1000 do t[i] = i end getNumberOfNotes(t)", ""},
      {"local t = {} for i = 1, 1001 do t[i] = i end getNumberOfNotes(t)", "more than 1000 entries"},
      {"local t = {} for i = 1, 1000 do t[i + 0.5] = i end getNumberOfNotes(t)", ""},
      {"local t = {} for i = 1, 1001 do t[i + 0.5] = i end getNumberOfNotes(t)", "more than 1000 entries"},
      {"local t = {} for i = 1, 999 do t[i] = i end t.x = 1 getNumberOfNotes(t)", ""},
      {"local t = {} for i = 1, 1000 do t[i] = i end t.x = 1 getNumberOfNotes(t)", "more than 1000 entries"},
  };
  for (const auto& [code, refusal] : rows) {
    const std::string error = run(code);
    if (*refusal)
      EXPECT_NE(error.find(refusal), std::string::npos) << code << ": " << error;
    else
      EXPECT_EQ(error, "") << code;
  }
}

// The thread itself: requests are carried out on the waiting thread, their
// errors come back, and once abandoned none is carried out at all.
TEST(ScriptThreadTest, RequestsRunOnTheWaitingThreadUntilItGivesUp) {
  const auto game = std::this_thread::get_id();
  {
    ScriptThread thread;
    std::thread::id servedOn;
    std::string caught;
    EXPECT_TRUE(thread.run(
        [&] {
          ScriptThread::onGame([&] { servedOn = std::this_thread::get_id(); });
          try {
            ScriptThread::onGame([] { throw std::runtime_error("refused"); });
          } catch (const std::exception& e) {
            caught = e.what();
          }
        },
        300));
    EXPECT_EQ(servedOn, game);
    EXPECT_EQ(caught, "refused");

    // The game's own work for a request is not a wait on the script: a job
    // whose request takes longer than the whole wait, and that then works
    // a while of its own, is waited for.
    EXPECT_TRUE(thread.run(
        [] {
          ScriptThread::onGame([] { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); });
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
        },
        1));
    EXPECT_TRUE(thread.finish(nullptr, 300));
  }

  ScriptThread thread;
  std::mutex mutex;
  std::condition_variable wake;
  bool go = false;
  std::atomic<bool> served = false, refused = false, closed = false;
  EXPECT_FALSE(thread.run(
      [&] {
        {
          std::unique_lock lock(mutex);
          wake.wait(lock, [&] { return go; });
        }
        try {
          ScriptThread::onGame([&] { served = true; });
        } catch (const std::exception&) {
          refused = true;
        }
      },
      0.01));
  thread.abandon([&] { closed = true; });
  EXPECT_EQ(ScriptThread::abandonedRunning(), 1);
  {
    std::lock_guard lock(mutex);
    go = true;
  }
  wake.notify_all();
  EXPECT_TRUE(waitFor([&] { return closed.load() && ScriptThread::abandonedRunning() == 0; }));
  EXPECT_TRUE(refused);
  EXPECT_FALSE(served);
}

}  // namespace
}  // namespace game::test

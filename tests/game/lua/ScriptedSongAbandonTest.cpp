#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "LongOperation.h"
#include "ScriptedSongFixture.h"
#include "game/chart/Conductor.h"
#include "game/lua/ModchartState.h"
#include "game/lua/ScriptBudget.h"
#include "game/play/PlayState.h"

namespace game::test {
namespace {

using ScriptedSongAbandonTest = ScriptedSongFixture;

// Builds, a little each frame and inside every limit, the text of a table
// constructor of 65,536 keys that share one slot of the table hash, then
// compiles it: one operation of seconds.
const std::string kHostileScript = std::string(kCollidingKeys) + R"lua(
function update(elapsed)
  updates = (updates or 0) + 1
  if not text then
    if moreKeys(65536, 20000) then text = constructor(65536) end
  elseif not compiled then
    compiled = true
    f = load(text)
  end
end
)lua";

TEST_F(ScriptedSongAbandonTest, ASongPlaysToItsEndPastItsScriptsLongOperationAndTheNextPlaysWithItsOwn) {
  const auto folder = root.path / "assets/data/tovel";
  std::ofstream(folder / "modchart.lua") << kHostileScript;
  LogLines log;
  auto screen = open("tovel");
  ASSERT_TRUE(PlayState::luaModchart);
  const std::shared_ptr<ModchartState> host = PlayState::luaModchart;

  // Until the compile starts, the script runs as any other.
  const int bound = 20000;
  int frames = 0;
  for (; frames < bound && !host->abandoned() && !host->getVar("compiled", "bool").asBool() && !ended(); ++frames)
    tick(20);
  ASSERT_LT(frames, bound);
  // The frames go on while the compile runs, and the song to its end.
  int framesWhileItRan = 0;
  while (!ended() && framesWhileItRan < bound) {
    const bool running = ModchartState::abandonedRunning() > 0;
    tick(50);
    if (running) ++framesWhileItRan;
  }
  ASSERT_TRUE(ended());
  const ScriptLimits& limits = ScriptBudget::limits;
  std::printf("[ collide ] the song's compile: %s, longest wait %.3f s, %d frames while it ran\n",
              host->abandoned() ? "abandoned" : "ran through", host->longestWaitSeconds(), framesWhileItRan);
  EXPECT_LE(host->longestWaitSeconds(), limits.stallSeconds + limits.graceSeconds + 0.5);
  if (host->abandoned()) {
    EXPECT_EQ(log.count("abandoned"), 1) << log.all();
  }
  harness->game->step();
  screen.reset();

  // The next song plays with its own script, once the last one is gone.
  waitForAbandonedScripts();
  std::ofstream(folder / "modchart.lua", std::ios::trunc) << "function update() updates = (updates or 0) + 1 end";
  auto next = open("tovel");
  ASSERT_TRUE(PlayState::luaModchart);
  EXPECT_FALSE(PlayState::luaModchart->abandoned());
  runTo(next, 2000);
  EXPECT_GT(var("updates").asFloat(), 10);
}

}  // namespace
}  // namespace game::test

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "GameProcess.h"
#include "ShellFixture.h"
#include "support/TempFolder.h"

namespace game::test {
namespace {

// The real game on the generated tree, started as the start-up benchmark
// starts it: it logs its three start-up milestones in order, each once, and
// ends by itself once the title screen is on screen, with the preloading
// screen's closing one-second fade between the last two.
TEST(QuitAtTitle, TheGameLogsItsStartUpAndEndsAtTheTitle) {
  auto tree = generatedTree();
  if (!tree) GTEST_SKIP() << "no generated asset tree";
  const support::TempFolder savesFolder("quit-at-title");
  const fs::path& saves = savesFolder.path();
  // The software GL driver leaves two small blocks behind at exit, which the
  // leak checker files under the game's library (so no suppression by
  // module can reach them): leaks are not checked here, any other sanitizer
  // report still fails the exit status.
  GameProcess game(*tree, {{"XDG_DATA_HOME", saves.string()}, {"ASAN_OPTIONS", "detect_leaks=0:exitcode=86"}},
                   {"--quit-at-title"});
  ASSERT_TRUE(game.running());
  const int status = game.finish();
  const std::string& said = game.said();

  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << said;
  EXPECT_EQ(WEXITSTATUS(status), 0) << said;
  std::vector<double> times;
  size_t at = 0;
  for (const char* milestone : {"libraries loaded", "preloading done", "title shown"}) {
    const std::regex line(std::string("(^|\n)") + milestone + " after ([0-9]+) ms\n");
    std::smatch match;
    const std::string rest = said.substr(at);
    ASSERT_TRUE(std::regex_search(rest, match, line)) << milestone << " missing or out of order:\n" << said;
    times.push_back(std::stod(match[2]));
    at += size_t(match.position(0) + match.length(0));
    EXPECT_FALSE(std::regex_search(said.substr(at), line)) << milestone << " logged twice:\n" << said;
  }
  EXPECT_LE(times[0], times[1]);
  // The closing fade lasts a second of game time, which runs ahead of the
  // clock by at most what one frame had stored up (under 16 ms).
  EXPECT_GE(times[2] - times[1], 980) << said;
}

}  // namespace
}  // namespace game::test

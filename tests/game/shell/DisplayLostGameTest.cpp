#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "GameProcess.h"
#include "ShellFixture.h"
#include "support/XServer.h"

namespace game::test {
namespace {

// The whole game on the generated tree, its display server stopped under
// it once it runs: it ends with its message and exit status 1, with no
// crash in the destruction of its static objects while its threads run.
TEST(DisplayLostGame, TheGameEndsCleanlyWhenItsDisplayServerGoesAway) {
  if (!support::XServer::available()) GTEST_SKIP() << "no Xvfb on this machine";
  auto tree = generatedTree();
  if (!tree) GTEST_SKIP() << "no generated asset tree";
  ASSERT_TRUE(fs::exists(GameProcess::program()));
  support::XServer server;
  ASSERT_TRUE(server.running()) << "Xvfb did not start";

  // A sanitizer report must not pass for the game's own exit status.
  GameProcess game(*tree, {{"DISPLAY", server.display()},
                           {"SDL_VIDEODRIVER", "x11"},
                           {"ASAN_OPTIONS", "detect_leaks=0:exitcode=86"}});
  ASSERT_TRUE(game.running());
  // The game's first line comes once its window is up and its frame loop runs.
  game.readUntil([](const std::string& said) { return said.find('\n') != std::string::npos; });
  server.stop();
  const int status = game.finish();
  const std::string& said = game.said();

  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << said;
  EXPECT_EQ(WEXITSTATUS(status), 1) << said;
  EXPECT_NE(said.find("The connection to the display server was lost; the game ends."), std::string::npos) << said;
}

}  // namespace
}  // namespace game::test

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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
  const fs::path game = fs::current_path() / "rhythm";
  ASSERT_TRUE(fs::exists(game)) << game;
  support::XServer server;
  ASSERT_TRUE(server.running()) << "Xvfb did not start";

  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(output[1], STDERR_FILENO);
    ::close(output[0]);
    if (::chdir(tree->c_str()) != 0) ::_exit(126);
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    // A sanitizer report must not pass for the game's own exit status.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0:exitcode=86", 1);
    ::execl(game.c_str(), game.c_str(), (char*)nullptr);
    ::_exit(127);
  }
  ::close(output[1]);
  // The game's first line comes once its window is up and its frame loop runs.
  std::string said;
  char buffer[4096];
  while (said.find('\n') == std::string::npos) {
    ssize_t n = ::read(output[0], buffer, sizeof buffer);
    if (n <= 0) break;
    said.append(buffer, size_t(n));
  }
  server.stop();
  for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
  ::close(output[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << said;
  EXPECT_EQ(WEXITSTATUS(status), 1) << said;
  EXPECT_NE(said.find("The connection to the display server was lost; the game ends."), std::string::npos) << said;
}

}  // namespace
}  // namespace game::test

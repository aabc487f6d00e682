#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/app/Application.h"
#include "platform/storage/SharedObject.h"
#include "support/TempFolder.h"
#include "support/XServer.h"

namespace {

namespace fs = std::filesystem;

// The display server goes away under a running frame loop, while other
// threads run: the program must end with a message and a plain exit status,
// its save slots written, not crash in the destruction of static objects.
TEST(DisplayLost, TheGameEndsWithAMessageAndItsSlotsWritten) {
  if (!support::XServer::available()) GTEST_SKIP() << "no Xvfb on this machine";
  support::XServer server;
  ASSERT_TRUE(server.running()) << "Xvfb did not start";

  const support::TempFolder dataFolder("display-lost");
  const fs::path data = dataFolder.path();
  int ready[2], output[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(output), 0);
  pid_t game = ::fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    ::dup2(output[1], STDERR_FILENO);
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    kit::WindowConfig config;
    config.width = 64;
    config.height = 48;
    if (!kit::Application::init(config)) ::_exit(3);
    kit::SharedObject::setDataFolder(data.string());
    kit::SharedObject::getLocal("settings")->data.set("volume", 7);
    // Another thread at work, as the audio and loader threads are.
    std::atomic<bool> stop{false};
    std::thread worker([&] {
      while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    worker.detach();
    if (::write(ready[1], "r", 1) != 1) ::_exit(4);
    kit::Application::run();
    ::_exit(5);  // the loop never ends by itself here
  }
  ::close(ready[1]);
  ::close(output[1]);
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the game did not start";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // frames going
  server.stop();

  int status = 0;
  ASSERT_EQ(::waitpid(game, &status, 0), game);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
  ::close(output[0]);
  ::close(ready[0]);

  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << said;
  EXPECT_EQ(WEXITSTATUS(status), 1) << said;
  EXPECT_NE(said.find("The connection to the display server was lost"), std::string::npos) << said;
  EXPECT_TRUE(fs::exists(data / "settings.json"));
}

}  // namespace

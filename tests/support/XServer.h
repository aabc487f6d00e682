#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/RealTime.h"

namespace support {

// A virtual X server (Xvfb) of the test's own, on a display number taken
// from the process id, so that tests can stop it under a running program.
class XServer {
 public:
  static bool available() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

  XServer() {
    // The first display number from the process id on that no server holds.
    std::error_code ec;
    for (number_ = 100 + ::getpid() % 800;; ++number_) {
      socket_ = "/tmp/.X11-unix/X" + std::to_string(number_);
      if (!std::filesystem::exists(socket_, ec) &&
          !std::filesystem::exists("/tmp/.X" + std::to_string(number_) + "-lock", ec))
        break;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      const std::string name = display();
      ::execlp("Xvfb", "Xvfb", name.c_str(), "-nolisten", "tcp", "-screen", "0", "320x240x24", (char*)nullptr);
      ::_exit(127);
    }
    support::waitUntil([&] { return std::filesystem::exists(socket_, ec); }, [] {}, std::chrono::milliseconds(10));
  }
  ~XServer() { stop(); }

  // Whether the server took its display and waits for clients.
  bool running() const {
    std::error_code ec;
    return pid_ > 0 && std::filesystem::exists(socket_, ec);
  }
  std::string display() const { return ":" + std::to_string(number_); }

  // Ends the server at once, as a crash or a lost connection would.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    // A killed server leaves its socket and lock behind.
    std::error_code ec;
    std::filesystem::remove(socket_, ec);
    std::filesystem::remove("/tmp/.X" + std::to_string(number_) + "-lock", ec);
  }

 private:
  int number_ = 0;
  std::filesystem::path socket_;
  pid_t pid_ = -1;
};

}  // namespace support

#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace game::test {

// The real game executable of this build, started in an asset tree with its
// standard output and error on one pipe, as a player (or a script) starts
// it: for the tests that watch the whole program from outside.
class GameProcess {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  // The game's program, built beside the test programs (the tests work in
  // a folder of their own).
  static std::filesystem::path program() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "rhythm";
  }

  // Starts <build>/rhythm in `tree` with the variables set and the
  // arguments given; running() is false when it could not be started.
  GameProcess(const std::filesystem::path& tree, const Environment& environment,
              const std::vector<std::string>& arguments = {}) {
    const std::filesystem::path game = program();
    int pipeEnds[2];
    if (!std::filesystem::exists(game) || ::pipe(pipeEnds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipeEnds[1], STDOUT_FILENO);
      ::dup2(pipeEnds[1], STDERR_FILENO);
      ::close(pipeEnds[0]);
      if (::chdir(tree.c_str()) != 0) ::_exit(126);
      for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(game.c_str())};
      for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(game.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(pipeEnds[1]);
    output_ = pipeEnds[0];
  }
  ~GameProcess() {
    if (output_ >= 0) ::close(output_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool running() const { return pid_ > 0 && output_ >= 0; }

  // Reads what the game says until `enough` holds for all it said so far
  // (or the game closes its output); returns all of it.
  template <class Predicate>
  std::string readUntil(Predicate enough) {
    char buffer[4096];
    while (!enough(said_)) {
      ssize_t n = ::read(output_, buffer, sizeof buffer);
      if (n <= 0) break;
      said_.append(buffer, size_t(n));
    }
    return said_;
  }
  // Reads everything until the game closes its output, then waits for it to
  // end; returns its wait status.
  int finish() {
    readUntil([](const std::string&) { return false; });
    ::close(output_);
    output_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  const std::string& said() const { return said_; }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string said_;
};

}  // namespace game::test

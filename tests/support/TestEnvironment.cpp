// Every test process gets a data folder of its own, in the temporary folder
// ($TMPDIR, else /tmp), so that what tests write never touches the player's
// files: the save slots (the engine binds its slot at start-up and writes it
// at exit) and the replays of the songs tests play, which would otherwise go
// into the asset tree the tests read (the generated tree is the game's own).
// The process also works in a folder inside it: a file a test (or the code
// it checks, when it fails) writes by a relative name lands there, never in
// the build folder where the next run would find it. The folder goes away
// at exit.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "game/chart/Replay.h"

namespace {

// Plain storage: it must outlive every other exit handler.
char dataFolder[4096];

void removeDataFolder() {
  std::error_code ec;
  std::filesystem::remove_all(dataFolder, ec);
}

[[maybe_unused]] const bool installed = [] {
  const char* temp = std::getenv("TMPDIR");
  if (!temp || !*temp) temp = "/tmp";
  std::snprintf(dataFolder, sizeof dataFolder, "%s/pxe-test-data-XXXXXX", temp);
  if (!mkdtemp(dataFolder)) return false;
  setenv("XDG_DATA_HOME", dataFolder, 1);
  // Registered before anything the tests start, so it runs after their exit work.
  std::atexit(&removeDataFolder);
  const std::filesystem::path replays = std::filesystem::path(dataFolder) / "replays";
  std::error_code ec;
  std::filesystem::create_directories(replays, ec);
  game::Replay::setFolder(replays);
  const std::filesystem::path work = std::filesystem::path(dataFolder) / "work";
  std::filesystem::create_directories(work, ec);
  if (!ec && ::chdir(work.c_str()) != 0) return false;
  return true;
}();

}  // namespace

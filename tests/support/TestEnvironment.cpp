// Every test process gets a data folder of its own, so that save slots
// written by tests (the engine binds its slot at start-up and writes it at
// exit) never touch the user's real files. The folder goes away at exit.
#include <cstdlib>
#include <filesystem>

namespace {

// Plain storage: it must outlive every other exit handler.
char dataFolder[] = "/tmp/pxe-test-data-XXXXXX";

void removeDataFolder() {
  std::error_code ec;
  std::filesystem::remove_all(dataFolder, ec);
}

[[maybe_unused]] const bool installed = [] {
  if (!mkdtemp(dataFolder)) return false;
  setenv("XDG_DATA_HOME", dataFolder, 1);
  // Registered before anything the tests start, so it runs after their exit work.
  std::atexit(&removeDataFolder);
  return true;
}();

}  // namespace

// Every test process gets a data folder of its own, so that save slots
// written by tests (the engine binds its slot at start-up and writes it at
// exit) never touch the user's real files. The folder goes away at exit.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct TestDataFolder {
  std::string path;
  TestDataFolder() {
    char pattern[] = "/tmp/pxe-test-data-XXXXXX";
    if (const char* made = mkdtemp(pattern)) {
      path = made;
      setenv("XDG_DATA_HOME", path.c_str(), 1);
      // Registered before anything the tests start, so it runs after their exit work.
      std::atexit(&TestDataFolder::removeAtExit);
    }
  }
  static void removeAtExit();
};

TestDataFolder& folder() {
  static TestDataFolder f;
  return f;
}

void TestDataFolder::removeAtExit() {
  std::error_code ec;
  std::filesystem::remove_all(folder().path, ec);
}

[[maybe_unused]] const bool installed = (folder(), true);

}  // namespace

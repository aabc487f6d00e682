#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/app/FileReference.h"
#include "platform/core/MainThread.h"
#include "support/RealTime.h"

namespace kit::test {

// Files saved through the save dialog go into a private folder, as if the
// player picked it; the previous picker comes back and the folder goes away
// at the end.
struct SaveFolder {
  std::filesystem::path path;
  FileReference::Picker previous;

  explicit SaveFolder(const std::string& name)
      : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
    previous = FileReference::setPicker([dir = path](const std::string& file) {
      return FileReference::Choice{FileReference::Choice::Outcome::Picked, (dir / file).string(), ""};
    });
  }
  ~SaveFolder() {
    FileReference::setPicker(previous);
    std::filesystem::remove_all(path);
  }
  SaveFolder(const SaveFolder&) = delete;
  SaveFolder& operator=(const SaveFolder&) = delete;

  // Runs the frame loop's posted work while a save is still under way; false
  // when it never ended within a minute, however busy the machine.
  static bool waitWhile(const std::function<bool()>& saving) {
    return support::waitUntil([&] { return !saving(); }, [] { runMainThreadTasks(); });
  }
};

}  // namespace kit::test

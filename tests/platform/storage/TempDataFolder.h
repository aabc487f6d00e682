#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/storage/SharedObject.h"

namespace kit::test {

// Points the save store at a fresh temporary folder for one test, records
// what the store logs, and removes everything afterwards.
struct TempDataFolder {
  std::filesystem::path folder;
  // Written as lines are logged; read it directly only where nothing logs
  // on another thread meanwhile, else through loggedLines().
  std::vector<std::string> logged;
  std::mutex loggedMutex;
  LogSink previousSink;

  TempDataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "slots-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    SharedObject::closeAll();
    SharedObject::setDataFolder(folder.string());
    previousSink = setLogSink([this](LogLevel, std::string_view line) {
      std::lock_guard lock(loggedMutex);
      logged.emplace_back(line);
    });
  }
  ~TempDataFolder() {
    setLogSink(previousSink);
    SharedObject::closeAll();
    SharedObject::setDataFolder("");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  std::filesystem::path file(const std::string& relative) const { return folder / relative; }

  // The lines logged so far, while a thread of the game may still log.
  std::vector<std::string> loggedLines() {
    std::lock_guard lock(loggedMutex);
    return logged;
  }

  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Files in the folder (recursively), relative names, sorted.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
      if (!e.is_directory()) names.push_back(std::filesystem::relative(e.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace kit::test

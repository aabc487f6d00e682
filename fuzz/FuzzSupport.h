#pragma once

// Shared pieces of the fuzz harnesses. Each harness is one file under
// harness/ defining LLVMFuzzerTestOneInput (and LLVMFuzzerInitialize when
// it needs set-up); it is built both as a libFuzzer target (clang, when
// PXE_FUZZ is on) and, with ReplayMain.cpp, as a plain program that feeds it
// stored inputs as a regression test.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app/Alert.h"
#include "platform/core/Log.h"

#define PXE_FUZZ_INIT extern "C" int LLVMFuzzerInitialize(int*, char***)
#define PXE_FUZZ_TARGET extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)

namespace fuzz {

inline std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }
inline std::vector<uint8_t> bytes(const uint8_t* data, size_t size) { return std::vector<uint8_t>(data, data + size); }

// Bad input is expected: its messages and alert boxes would only slow the
// run down and bury the sanitizers' reports.
inline void quiet() {
  kit::setLogSink([](kit::LogLevel, std::string_view) {});
  kit::setAlertHandler([](const std::string&, const std::string&) {});
}

// A folder of this process's own under the system's temporary folder, made
// once and removed at exit.
inline const std::filesystem::path& scratch() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
      path = std::filesystem::temp_directory_path() / ("pxe-fuzz-" + std::to_string(::getpid()));
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static Folder folder;
  return folder.path;
}

inline void writeFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace fuzz

// Feeds stored inputs to one fuzz harness, once each, as a plain program:
// the corpus and the reproducers become a regression test that any compiler
// and sanitizer build can run, with no fuzzing engine.
//
//   replay_<harness> [PATH | FOLDER | FOLDER:PATTERN]...
//
// A folder is walked recursively; PATTERN (shell wildcards) keeps the files
// whose names match. A folder that does not exist is skipped with a note
// (the generated asset tree may not have been made), a missing file fails.
#include <fnmatch.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string pattern = "*";
    if (size_t colon = arg.rfind(':'); colon != std::string::npos) {
      pattern = arg.substr(colon + 1);
      arg.resize(colon);
    }
    std::error_code ec;
    if (fs::is_regular_file(arg, ec)) {
      inputs.emplace_back(arg);
    } else if (fs::is_directory(arg, ec)) {
      std::vector<fs::path> found;
      for (const auto& e : fs::recursive_directory_iterator(arg, ec))
        if (e.is_regular_file() && fnmatch(pattern.c_str(), e.path().filename().c_str(), 0) == 0)
          found.push_back(e.path());
      std::sort(found.begin(), found.end());
      inputs.insert(inputs.end(), found.begin(), found.end());
    } else if (pattern != "*" || arg.back() == '/') {
      std::printf("%s: no folder %s, skipped\n", argv[0], arg.c_str());
    } else {
      std::fprintf(stderr, "%s: no such input %s\n", argv[0], arg.c_str());
      return 2;
    }
  }
  for (const fs::path& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A copy of exactly the input's size, so that reading past it is caught.
    std::vector<uint8_t> exact(bytes);
    static uint8_t none = 0;
    LLVMFuzzerTestOneInput(exact.empty() ? &none : exact.data(), exact.size());
  }
  std::printf("%s: %zu inputs replayed\n", fs::path(argv[0]).filename().c_str(), inputs.size());
  return 0;
}

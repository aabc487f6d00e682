/*
 * Places files below the output root by filling a scratch file and renaming it onto the target.
 * Both write() overloads end in adopt(), which also takes files that another program wrote to a
 * path from scratch().
 */
#include "FileSink.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace assetgen {

namespace {
// Shared by all sinks and threads; with the process id it keeps scratch names apart.
std::atomic<unsigned> scratchCounter{0};
}

std::filesystem::path FileSink::scratch(const std::string& relative, const std::string& extension) const {
  std::filesystem::path target = pathOf(relative);
  std::filesystem::create_directories(target.parent_path());
  // Same folder as the target, because a rename cannot cross file systems.
  return target.parent_path() / (".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(scratchCounter++) +
                                 "-" + target.filename().string() + extension);
}

void FileSink::write(const std::string& relative, std::string_view bytes) const {
  std::filesystem::path tmp = scratch(relative, "");
  {
    // The inner block closes the stream, and so flushes it, before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + tmp.string());
  }
  adopt(tmp, relative);
}

void FileSink::write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
  write(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void FileSink::adopt(const std::filesystem::path& finished, const std::string& relative) const {
  std::filesystem::path target = pathOf(relative);
  std::filesystem::create_directories(target.parent_path());
  // Replaces a target that already exists.
  std::filesystem::rename(finished, target);
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace assetgen

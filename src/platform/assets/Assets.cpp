#include "platform/assets/Assets.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "platform/assets/AssetLibraries.h"
#include "platform/core/Log.h"
#include "platform/storage/RegularFile.h"

namespace fs = std::filesystem;

namespace kit {
namespace {
fs::path& rootPath() {
  static fs::path p = fs::current_path();
  return p;
}

struct RootListeners {
  std::mutex mutex;
  std::vector<std::function<void()>> drops;
};

RootListeners& rootListeners() {
  static RootListeners listeners;
  return listeners;
}

bool escapes(const fs::path& rel) {
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return true;
  int depth = 0;
  for (const auto& part : rel) {
    if (part == "..") {
      if (--depth < 0) return true;
    } else if (part != "." && !part.empty()) {
      ++depth;
    }
  }
  return false;
}
}  // namespace

void Assets::setRoot(const fs::path& root) {
  fs::path next = fs::absolute(root).lexically_normal();
  // "/games/tree/" is the folder "/games/tree" is, not another root.
  if (next.has_relative_path() && !next.has_filename()) next = next.parent_path();
  if (next == rootPath()) return;
  std::vector<std::function<void()>> drops;
  {
    RootListeners& listeners = rootListeners();
    std::lock_guard lock(listeners.mutex);
    drops = listeners.drops;
  }
  rootPath() = std::move(next);
  for (const auto& drop : drops) drop();
}

void Assets::onRootChange(std::function<void()> drop) {
  RootListeners& listeners = rootListeners();
  std::lock_guard lock(listeners.mutex);
  listeners.drops.push_back(std::move(drop));
}

const fs::path& Assets::root() { return rootPath(); }

std::optional<fs::path> Assets::resolve(const std::string& id) {
  if (id.empty()) return std::nullopt;
  // The system would read the name only up to the NUL: another file.
  if (id.find('\0') != std::string::npos) {
    logWarning("asset id refused, it holds a NUL character: " + logQuote(id.substr(0, id.find('\0'))) + "\\0...");
    return std::nullopt;
  }
  // A library prefix ("shared:assets/shared/x.png") names where the asset is
  // listed, not where its file lies.
  fs::path rel(AssetLibraries::storePath(id));
  if (escapes(rel)) {
    logWarning("asset id refused, it leads outside the asset folder: " + logQuote(id));
    return std::nullopt;
  }
  fs::path full = (rootPath() / rel).lexically_normal();
  // A symbolic link may still point elsewhere; follow it and check again.
  std::error_code ec;
  fs::path real = fs::weakly_canonical(full, ec);
  fs::path realRoot = fs::weakly_canonical(rootPath(), ec);
  if (!ec) {
    auto mis = std::mismatch(realRoot.begin(), realRoot.end(), real.begin(), real.end());
    if (mis.first != realRoot.end()) {
      logWarning("asset id refused, it leads outside the asset folder: " + logQuote(id));
      return std::nullopt;
    }
  }
  return full;
}

bool Assets::exists(const std::string& id) {
  auto p = resolve(id);
  std::error_code ec;
  return p && fs::is_regular_file(*p, ec);
}

bool Assets::isFolder(const std::string& id) {
  auto p = resolve(id);
  std::error_code ec;
  return p && fs::is_directory(*p, ec);
}

namespace {

// The file of an id read whole through RegularFile, with one line for a
// file that is there but cannot be had (a missing one is simply absent).
template <class Buffer>
std::optional<Buffer> readAsset(const std::string& id, size_t maxBytes, std::string* refusal,
                                std::optional<Buffer> (*read)(const fs::path&, size_t, RegularFile::Result&)) {
  auto p = Assets::resolve(id);
  if (!p) return std::nullopt;
  RegularFile::Result result;
  auto out = read(*p, maxBytes, result);
  if (!out && result.failure != RegularFile::Failure::Missing) {
    // A device or a pipe would be read for as long as it gives bytes, or block.
    const std::string why = result.failure == RegularFile::Failure::NotRegular ? "it is not a regular file"
                            : result.failure == RegularFile::Failure::TooLarge ? "it is " + result.error
                                                                                : result.error;
    if (refusal)
      *refusal = why;
    else
      logWarning("asset refused, " + why + ": " + logQuote(id));
  }
  return out;
}

}  // namespace

std::optional<std::string> Assets::getText(const std::string& id, size_t maxBytes, std::string* refusal) {
  return readAsset(id, maxBytes, refusal, RegularFile::readText);
}

std::optional<std::vector<uint8_t>> Assets::getBytes(const std::string& id, size_t maxBytes, std::string* refusal) {
  return readAsset(id, maxBytes, refusal, RegularFile::readBytes);
}

std::optional<std::vector<uint8_t>> Assets::getPrefix(const std::string& id, size_t bytes) {
  auto p = resolve(id);
  if (!p) return std::nullopt;
  RegularFile::Result result;
  uint64_t size = 0;
  const int fd = RegularFile::open(*p, result, &size);
  if (fd < 0) return std::nullopt;
  std::vector<uint8_t> out(std::min<uint64_t>(bytes, size));
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  out.resize(got);
  return out;
}

std::vector<std::string> Assets::list(const std::string& folderId) {
  std::vector<std::string> out;
  auto p = resolve(folderId.empty() ? "." : folderId);
  std::error_code ec;
  if (!p || !fs::is_directory(*p, ec)) return out;
  for (const auto& entry : fs::directory_iterator(*p, ec)) {
    std::string name = entry.path().filename().string();
    out.push_back(folderId.empty() ? name : (fs::path(folderId) / name).generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace kit

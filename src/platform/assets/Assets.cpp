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

// The file behind an id, whatever it is for: whether an id is there, or a
// folder, says nothing of what it holds.
// A refusal goes to `why` when given, else to the log.
std::optional<fs::path> resolvePath(const std::string& id, std::string* why = nullptr) {
  auto refuse = [&](const char* reason, const std::string& quoted) -> std::optional<fs::path> {
    if (why)
      *why = reason;
    else
      logWarning(std::string("asset id refused, ") + reason + ": " + quoted);
    return std::nullopt;
  };
  if (id.empty()) return std::nullopt;
  // The system would read the name only up to the NUL: another file.
  if (id.find('\0') != std::string::npos)
    return refuse("it holds a NUL character", logQuote(id.substr(0, id.find('\0'))) + "\\0...");
  // A library prefix ("shared:assets/shared/x.png") names where the asset is
  // listed, not where its file lies.
  fs::path rel(AssetLibraries::storePath(id));
  if (escapes(rel)) return refuse("it leads outside the asset folder", logQuote(id));
  fs::path full = (rootPath() / rel).lexically_normal();
  // A symbolic link may still point elsewhere; follow it and check again.
  // A path the system cannot follow (a name too long for it, a loop of
  // links) is refused: where it leads is not known.
  std::error_code ec, rootError;
  const fs::path real = fs::weakly_canonical(full, ec);
  const fs::path realRoot = fs::weakly_canonical(rootPath(), rootError);
  if (ec && !rootError) {
    logWarning("asset id refused, the system cannot follow it (" + ec.message() + "): " + logQuote(id));
    return std::nullopt;
  }
  if (!ec && !rootError) {
    auto mis = std::mismatch(realRoot.begin(), realRoot.end(), real.begin(), real.end());
    if (mis.first != realRoot.end()) return refuse("it leads outside the asset folder", logQuote(id));
  }
  return full;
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

std::optional<fs::path> Assets::resolve(Input, const std::string& id) { return resolvePath(id); }

namespace {

// Why the store refuses a file it found, as its lines say it.
std::string refusalOf(const RegularFile::Result& result) {
  switch (result.failure) {
    case RegularFile::Failure::Missing: return "no such file";
    case RegularFile::Failure::NotRegular: return "it is not a regular file";
    case RegularFile::Failure::TooLarge: return "it is " + result.error;
    default: return result.error;
  }
}

}  // namespace

FileHandle Assets::openFile(Input kind, const std::string& id, std::string& refusal, uint64_t* size, Links links) {
  refusal.clear();
  auto p = resolvePath(id, &refusal);
  if (!p) {
    if (refusal.empty()) refusal = "it names no file";
    return {};
  }
  if (inputBytes(kind) == 0) {
    // A kind whose decoder reads it in pieces itself has no bound to hold
    // an open file to.
    refusal = std::string("a ") + inputKind(kind).name + " is never handed on open";
    return {};
  }
  RegularFile::Result result;
  uint64_t bytes = 0;
  FileHandle file = links == Links::None
                        ? RegularFile::openInside(rootPath(), fs::path(AssetLibraries::storePath(id)).lexically_normal(),
                                                  result, &bytes)
                        : FileHandle(RegularFile::open(*p, result, &bytes));
  if (!file) {
    refusal = refusalOf(result);
    return {};
  }
  if (bytes > inputBytes(kind)) {
    refusal = "it is " + RegularFile::overBound(inputBytes(kind));
    return {};
  }
  if (size) *size = bytes;
  return file;
}

bool Assets::exists(const std::string& id) {
  auto p = resolvePath(id);
  std::error_code ec;
  return p && fs::is_regular_file(*p, ec);
}

bool Assets::isFolder(const std::string& id) {
  auto p = resolvePath(id);
  std::error_code ec;
  return p && fs::is_directory(*p, ec);
}

namespace {

// The file of an id read whole through RegularFile, with one line for a
// file that is there but cannot be had (a missing one is simply absent).
template <class Buffer>
std::optional<Buffer> readAsset(Input kind, const std::string& id, size_t maxBytes, std::string* refusal,
                                std::optional<Buffer> (*read)(const fs::path&, size_t, RegularFile::Result&)) {
  auto p = Assets::resolve(kind, id);
  if (!p) return std::nullopt;
  if (inputBytes(kind) == 0) {
    // A reader that takes such a file whole has no bound to be held to.
    const std::string why = std::string("a ") + inputKind(kind).name + " is never read whole";
    if (refusal)
      *refusal = why;
    else
      logWarning("asset refused, " + why + ": " + logQuote(id));
    return std::nullopt;
  }
  RegularFile::Result result;
  auto out = read(*p, maxBytes, result);
  if (!out && result.failure != RegularFile::Failure::Missing) {
    // A device or a pipe would be read for as long as it gives bytes, or block.
    const std::string why = refusalOf(result);
    if (refusal)
      *refusal = why;
    else
      logWarning("asset refused, " + why + ": " + logQuote(id));
  }
  return out;
}

}  // namespace

std::optional<std::string> Assets::getText(Input kind, const std::string& id, std::string* refusal) {
  return readAsset(kind, id, inputBytes(kind), refusal, RegularFile::readText);
}

std::optional<std::vector<uint8_t>> Assets::getBytes(Input kind, const std::string& id, std::string* refusal,
                                                     size_t within) {
  return readAsset(kind, id, std::min(inputBytes(kind), within), refusal, RegularFile::readBytes);
}

std::optional<std::vector<uint8_t>> Assets::getPrefix(Input kind, const std::string& id, size_t bytes) {
  auto p = resolve(kind, id);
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

namespace {

// The path of an id under the root, or nullopt with `error` when the store
// refuses it.
std::optional<fs::path> insideOfRoot(const std::string& id, std::string* error) {
  if (!id.empty() && id.find('\0') == std::string::npos) {
    fs::path rel(AssetLibraries::storePath(id));
    if (!rel.empty() && !escapes(rel)) return rel;
  }
  if (error) *error = "the id \"" + logQuote(id) + "\" leads outside the asset folder";
  return std::nullopt;
}

}  // namespace

bool Assets::write(Input, const std::string& id, const std::string& contents, std::string* error,
                   AtomicFile::Existing existing, AtomicFile::Access access) {
  auto inside = insideOfRoot(id, error);
  return inside && AtomicFile::writeInside(rootPath(), *inside, contents, error, access, existing);
}

bool Assets::makeFolder(Input, const std::string& id, std::string* error) {
  auto inside = insideOfRoot(id, error);
  return inside && AtomicFile::makeFolderInside(rootPath(), *inside, error);
}

bool Assets::rename(Input, const std::string& id, const std::string& toName, std::string* error) {
  auto inside = insideOfRoot(id, error);
  return inside && AtomicFile::renameInside(rootPath(), *inside, toName, error);
}

std::vector<std::string> Assets::list(Input kind, const std::string& folderId) {
  std::vector<std::string> out;
  auto p = resolve(kind, folderId.empty() ? "." : folderId);
  std::error_code ec;
  if (!p || !fs::is_directory(*p, ec)) return out;
  for (fs::directory_iterator it(*p, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    out.push_back(folderId.empty() ? name : (fs::path(folderId) / name).generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace kit

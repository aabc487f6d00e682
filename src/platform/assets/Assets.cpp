#include "platform/assets/Assets.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/assets/AssetLibraries.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace kit {
namespace {
fs::path& rootPath() {
  static fs::path p = fs::current_path();
  return p;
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

void Assets::setRoot(const fs::path& root) { rootPath() = fs::absolute(root).lexically_normal(); }

const fs::path& Assets::root() { return rootPath(); }

std::optional<fs::path> Assets::resolve(const std::string& id) {
  if (id.empty()) return std::nullopt;
  // The system would read the name only up to the NUL: another file.
  if (id.find('\0') != std::string::npos) {
    logWarning("asset id refused, it holds a NUL character: " + id.substr(0, id.find('\0')) + "\\0...");
    return std::nullopt;
  }
  // A library prefix ("shared:assets/shared/x.png") names where the asset is
  // listed, not where its file lies.
  fs::path rel(AssetLibraries::storePath(id));
  if (escapes(rel)) {
    logWarning("asset id refused, it leads outside the asset folder: " + id);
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
      logWarning("asset id refused, it leads outside the asset folder: " + id);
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

std::optional<std::string> Assets::getText(const std::string& id, size_t maxBytes) {
  auto p = resolve(id);
  if (!p) return std::nullopt;
  std::error_code ec;
  const auto status = fs::status(*p, ec);
  if (ec || !fs::exists(status)) return std::nullopt;
  // A device or a pipe would be read for as long as it gives bytes, or block.
  if (!fs::is_regular_file(status)) {
    logWarning("asset refused, it is not a regular file: " + id);
    return std::nullopt;
  }
  std::ifstream in(*p, std::ios::binary);
  if (!in) return std::nullopt;
  if (maxBytes == NO_LIMIT) {
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Read to one byte past the limit: the size the file claims may change
  // while it is read.
  std::string text;
  char buffer[64 * 1024];
  while (in) {
    in.read(buffer, sizeof buffer);
    text.append(buffer, static_cast<size_t>(in.gcount()));
    if (text.size() > maxBytes) {
      logWarning("asset refused, it is larger than " + std::to_string(maxBytes) + " bytes: " + id);
      return std::nullopt;
    }
  }
  return text;
}

std::optional<std::vector<uint8_t>> Assets::getBytes(const std::string& id, size_t maxBytes) {
  auto text = getText(id, maxBytes);
  if (!text) return std::nullopt;
  return std::vector<uint8_t>(text->begin(), text->end());
}

std::optional<std::vector<uint8_t>> Assets::getPrefix(const std::string& id, size_t bytes) {
  auto p = resolve(id);
  std::error_code ec;
  if (!p || !fs::is_regular_file(*p, ec)) return std::nullopt;
  std::ifstream in(*p, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> out(bytes);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(bytes));
  out.resize(static_cast<size_t>(in.gcount()));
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

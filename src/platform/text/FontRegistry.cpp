#include "platform/text/FontRegistry.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/storage/FileHandle.h"
#include "platform/storage/RegularFile.h"

namespace kit {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Font>, std::less<>> byFamily;
  std::map<std::string, std::shared_ptr<Font>, std::less<>> byAsset;
  // Every font loaded from a file, by the file it was read from, for as long
  // as a name holds it: however many libraries and ids name one file, it is
  // read and held once. Decided on the descriptor the bytes are read from,
  // not on a name: ids, library prefixes, links and hard links that lead to
  // one file agree, the same id under another root does not, and nothing
  // can swap the file between the look-up and the read.
  std::map<FileHandle::Identity, std::weak_ptr<Font>> byFile;
  // Registration order, for the fallback; a font no name holds any more is
  // let go all the same.
  std::vector<std::weak_ptr<Font>> inOrder;
  std::set<std::string, std::less<>> reported;
  std::string defaultFamily;
  uint64_t generation = 0;
};

Registry& registry() {
  static Registry r;
  // A font found by its asset id is the old root's file once the root
  // changes; the id finds the new root's. Families stay: each was
  // registered on purpose. A font that loses its last name goes.
  static const bool dropsWithTheRoot = [] {
    Assets::onRootChange([] {
      std::lock_guard lock(r.mutex);
      r.byAsset.clear();
      ++r.generation;
    });
    return true;
  }();
  (void)dropsWithTheRoot;
  return r;
}

bool hasFontExtension(const std::string& id) {
  std::string ext = std::filesystem::path(id).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// Gives a font its names; the caller holds the lock.
void nameLocked(Registry& r, const std::shared_ptr<Font>& font, const std::string& family, const std::string* assetId,
                const std::vector<std::string>& aliases = {}) {
  r.byFamily[family] = font;
  if (assetId) r.byAsset[*assetId] = font;
  for (const std::string& alias : aliases) r.byFamily[alias] = font;
  ++r.generation;
}

std::shared_ptr<Font> defaultLocked(Registry& r) {
  if (auto it = r.byFamily.find(r.defaultFamily); it != r.byFamily.end()) return it->second;
  for (const auto& font : r.inOrder)
    if (auto held = font.lock()) return held;
  return nullptr;
}

// The font of an open file: the one loaded from that file while a name
// still holds it, else the file read and loaded under `family` (empty: the
// name stored inside it). Null when it cannot be read (with a line naming
// `source`) or is no font (Font::load says so).
std::shared_ptr<Font> fontOfFile(Registry& r, const FileHandle& file, uint64_t size, const std::string& family,
                                 const std::string& source) {
  const std::optional<FileHandle::Identity> identity = file.identity();
  if (identity) {
    std::lock_guard lock(r.mutex);
    if (auto it = r.byFile.find(*identity); it != r.byFile.end())
      if (auto font = it->second.lock()) return font;
  }
  RegularFile::Result result;
  auto bytes = RegularFile::readBytes(file, size, FontRegistry::MAX_FONT_BYTES, result);
  if (!bytes) {
    logWarning("font \"" + logQuote(source) + "\" not read: " + result.error);
    return nullptr;
  }
  auto font = Font::load(std::move(*bytes), family, source);
  if (!font) return nullptr;
  std::lock_guard lock(r.mutex);
  if (identity) {
    // Another thread may have loaded it meanwhile: one of them is kept.
    std::weak_ptr<Font>& known = r.byFile[*identity];
    if (auto earlier = known.lock()) return earlier;
    known = font;
  }
  // The table holds only files some name still uses.
  std::erase_if(r.byFile, [](const auto& entry) { return entry.second.expired(); });
  std::erase_if(r.inOrder, [](const std::weak_ptr<Font>& f) { return f.expired(); });
  r.inOrder.push_back(font);
  return font;
}

// The font file behind an asset id, opened as the store reads it.
FileHandle openFontAsset(const std::string& assetId, uint64_t& size, bool quiet) {
  std::string refusal;
  FileHandle file = Assets::openFile(Input::Font, assetId, refusal, &size, Assets::Links::InsideTree);
  if (!file && !quiet)
    logWarning("font asset " + (refusal == "no such file" ? "not found: " : "refused, " + refusal + ": ") +
               logQuote(assetId));
  return file;
}

}  // namespace

std::shared_ptr<Font> FontRegistry::registerFont(const std::string& assetId, const std::string& family,
                                                 const std::vector<std::string>& aliases) {
  uint64_t size = 0;
  const FileHandle file = openFontAsset(assetId, size, false);
  if (!file) return nullptr;
  Registry& r = registry();
  auto font = fontOfFile(r, file, size, family, assetId);
  if (!font) return nullptr;
  std::lock_guard lock(r.mutex);
  nameLocked(r, font, family, &assetId, aliases);
  return font;
}

std::shared_ptr<Font> FontRegistry::registerFile(const std::filesystem::path& file, const std::string& family) {
  RegularFile::Result result;
  uint64_t size = 0;
  const FileHandle opened(RegularFile::open(file, result, &size));
  if (!opened) {
    logWarning("font file " + logQuote(file.string()) + " not read: " + result.error);
    return nullptr;
  }
  Registry& r = registry();
  auto font = fontOfFile(r, opened, size, family, file.string());
  if (!font) return nullptr;
  std::lock_guard lock(r.mutex);
  nameLocked(r, font, family, nullptr);
  return font;
}

bool FontRegistry::exists(const std::string& assetId) {
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.byAsset.count(assetId)) return true;
  }
  return hasFontExtension(assetId) && Assets::exists(assetId);
}

std::shared_ptr<Font> FontRegistry::getFont(const std::string& assetId) {
  Registry& r = registry();
  {
    std::lock_guard lock(r.mutex);
    if (auto it = r.byAsset.find(assetId); it != r.byAsset.end()) return it->second;
  }
  if (!hasFontExtension(assetId) || !Assets::exists(assetId)) return nullptr;
  uint64_t size = 0;
  const FileHandle file = openFontAsset(assetId, size, true);
  if (!file) return nullptr;
  // A file no name has yet is registered under the name stored inside it.
  auto font = fontOfFile(r, file, size, "", assetId);
  if (!font) return nullptr;
  std::lock_guard lock(r.mutex);
  if (auto it = r.byAsset.find(assetId); it != r.byAsset.end()) return it->second;  // another thread won
  r.byAsset[assetId] = font;
  // A family registered on purpose keeps its font, also when this file (or
  // one loaded earlier) carries that name inside.
  r.byFamily.emplace(font->fontName(), font);
  ++r.generation;
  return font;
}

std::shared_ptr<Font> FontRegistry::findFamily(const std::string& family) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.byFamily.find(family);
  return it == r.byFamily.end() ? nullptr : it->second;
}

std::shared_ptr<Font> FontRegistry::resolve(const std::string& name) {
  if (!name.empty()) {
    if (auto font = findFamily(name)) return font;
    if (exists(name))
      if (auto font = getFont(name)) return font;
  }
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto fallback = defaultLocked(r);
  if (!name.empty() && r.reported.insert(name).second) {
    if (fallback)
      logWarning("font not found: \"" + logQuote(name) + "\", drawing with \"" + logQuote(fallback->fontName()) +
                 "\" instead");
    else
      logWarning("font not found: \"" + logQuote(name) + "\", and no font is registered; the text is not drawn");
  } else if (name.empty() && !fallback && r.reported.insert("").second) {
    logWarning("no font is registered; text is not drawn");
  }
  return fallback;
}

std::shared_ptr<Font> FontRegistry::defaultFont() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return defaultLocked(r);
}

void FontRegistry::setDefaultFamily(const std::string& family) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.defaultFamily = family;
  ++r.generation;
}

std::string FontRegistry::defaultFamily() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.defaultFamily;
}

uint64_t FontRegistry::generation() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.generation;
}

void FontRegistry::clear() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.byFamily.clear();
  r.byAsset.clear();
  r.byFile.clear();
  r.inOrder.clear();
  r.reported.clear();
  r.defaultFamily.clear();
  ++r.generation;
}

}  // namespace kit

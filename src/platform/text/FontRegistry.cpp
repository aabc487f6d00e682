#include "platform/text/FontRegistry.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/storage/RegularFile.h"

namespace kit {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Font>, std::less<>> byFamily;
  std::map<std::string, std::shared_ptr<Font>, std::less<>> byAsset;
  std::vector<std::shared_ptr<Font>> inOrder;  // registration order, for the fallback
  std::set<std::string, std::less<>> reported;
  std::string defaultFamily;
  uint64_t generation = 0;
};

Registry& registry() {
  static Registry r;
  // A font found by its asset id is the old root's file once the root
  // changes; the id finds the new root's. Families stay: each was
  // registered on purpose, and its font is held whole in memory.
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

// Adds a loaded font; the caller holds the lock.
void addLocked(Registry& r, const std::shared_ptr<Font>& font, const std::string* assetId) {
  r.byFamily[font->fontName()] = font;
  if (assetId) r.byAsset[*assetId] = font;
  r.inOrder.push_back(font);
  ++r.generation;
}

std::shared_ptr<Font> defaultLocked(Registry& r) {
  if (auto it = r.byFamily.find(r.defaultFamily); it != r.byFamily.end()) return it->second;
  return r.inOrder.empty() ? nullptr : r.inOrder.front();
}

}  // namespace

std::shared_ptr<Font> FontRegistry::registerFont(const std::string& assetId, const std::string& family,
                                                 const std::vector<std::string>& aliases) {
  std::string refusal;
  auto bytes = Assets::getBytes(Input::Font, assetId, &refusal);
  if (!bytes) {
    logWarning("font asset " + (refusal.empty() ? "not found: " : "refused, " + refusal + ": ") + logQuote(assetId));
    return nullptr;
  }
  auto font = Font::load(std::move(*bytes), family, assetId);
  if (!font) return nullptr;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  addLocked(r, font, &assetId);
  for (const std::string& alias : aliases) r.byFamily[alias] = font;
  return font;
}

std::shared_ptr<Font> FontRegistry::registerFile(const std::filesystem::path& file, const std::string& family) {
  RegularFile::Result result;
  auto bytes = RegularFile::readBytes(file, MAX_FONT_BYTES, result);
  if (!bytes) {
    logWarning("font file " + logQuote(file.string()) + " not read: " + result.error);
    return nullptr;
  }
  auto font = Font::load(std::move(*bytes), family, file.string());
  if (!font) return nullptr;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  addLocked(r, font, nullptr);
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
  auto bytes = Assets::getBytes(Input::Font, assetId);
  if (!bytes) return nullptr;
  // Loaded once to learn the name inside it, then registered under that name.
  auto probe = Font::load(*bytes, "", assetId);
  if (!probe) return nullptr;
  auto font = Font::load(std::move(*bytes), probe->internalName(), assetId);
  if (!font) return nullptr;
  std::lock_guard lock(r.mutex);
  if (auto it = r.byAsset.find(assetId); it != r.byAsset.end()) return it->second;  // another thread won
  addLocked(r, font, &assetId);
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
  r.inOrder.clear();
  r.reported.clear();
  r.defaultFamily.clear();
  ++r.generation;
}

}  // namespace kit

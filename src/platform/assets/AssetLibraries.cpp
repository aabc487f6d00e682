#include "platform/assets/AssetLibraries.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <shared_mutex>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Value.h"
#include "platform/text/FontRegistry.h"

namespace kit {
namespace {

struct Registry {
  std::shared_mutex mutex;
  std::map<std::string, std::string> paths;
  std::map<std::string, std::shared_ptr<const AssetLibrary>> libraries;
};

Registry& registry() {
  static Registry r;
  return r;
}

bool isLibraryNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

void registerFonts(const AssetLibrary& library) {
  for (const auto& font : library.fonts) {
    FontRegistry::registerFont(font.id, font.family);
    for (const auto& alias : font.aliases) FontRegistry::registerFont(font.id, alias);
  }
}

}  // namespace

bool AssetLibrary::has(const std::string& id, const std::string& type) const {
  auto it = types.find(id);
  return it != types.end() && it->second == type;
}

void AssetLibraries::setLibraryPath(const std::string& name, const std::string& manifestId) {
  std::unique_lock lock(registry().mutex);
  registry().paths[name] = manifestId;
}

std::optional<std::string> AssetLibraries::libraryPath(const std::string& name) {
  std::shared_lock lock(registry().mutex);
  auto it = registry().paths.find(name);
  if (it == registry().paths.end()) return std::nullopt;
  return it->second;
}

std::shared_ptr<AssetLibrary> AssetLibraries::parseManifest(const std::string& name, const std::string& text) {
  std::optional<Value> json = Value::parseJson(text);
  std::shared_ptr<ValueArray> entries = json ? json->get("assets").asArray() : nullptr;
  if (!entries) {
    logWarning("asset manifest of library \"" + logQuote(name) + "\" cannot be read");
    return nullptr;
  }
  auto library = std::make_shared<AssetLibrary>();
  library->name = name;
  for (const Value& entry : *entries) {
    if (!entry.get("id").isString() || !entry.get("type").isString()) {
      logWarning("asset manifest of library \"" + name + "\": an entry without id or type is skipped");
      continue;
    }
    std::string id = entry.get("id").stringRef();
    std::string type = entry.get("type").stringRef();
    library->types[id] = type;
    if (type == "FONT" && entry.get("fontName").isString()) {
      AssetLibrary::Font font{id, entry.get("fontName").stringRef(), {}};
      if (auto aliases = entry.get("fontAliases").asArray())
        for (const Value& alias : *aliases)
          if (alias.isString()) font.aliases.push_back(alias.stringRef());
      library->fonts.push_back(std::move(font));
    }
  }
  return library;
}

bool AssetLibraries::loadLibrary(const std::string& name) {
  auto path = libraryPath(name);
  if (!path) {
    logWarning("asset library \"" + logQuote(name) + "\" has no manifest path");
    return false;
  }
  std::string refusal;
  auto text = Assets::getText(*path, MAX_MANIFEST_BYTES, &refusal);
  if (!text) {
    logWarning("asset manifest of library \"" + logQuote(name) + "\" " +
               (refusal.empty() ? "not found: " : "refused, " + refusal + ": ") + logQuote(*path));
    return false;
  }
  auto library = parseManifest(name, *text);
  if (!library) return false;
  addLibrary(library);
  registerFonts(*library);
  return true;
}

void AssetLibraries::addLibrary(std::shared_ptr<const AssetLibrary> library) {
  if (!library) return;
  std::unique_lock lock(registry().mutex);
  registry().libraries[library->name] = std::move(library);
}

std::shared_ptr<const AssetLibrary> AssetLibraries::getLibrary(const std::string& name) {
  std::shared_lock lock(registry().mutex);
  auto it = registry().libraries.find(name);
  return it == registry().libraries.end() ? nullptr : it->second;
}

std::vector<std::string> AssetLibraries::libraryNames() {
  std::shared_lock lock(registry().mutex);
  std::vector<std::string> names;
  for (const auto& [name, library] : registry().libraries) names.push_back(name);
  return names;
}

std::pair<std::string, std::string> AssetLibraries::split(const std::string& id) {
  size_t colon = id.find(':');
  if (colon == std::string::npos || colon < 2 ||
      !std::all_of(id.begin(), id.begin() + static_cast<std::ptrdiff_t>(colon), isLibraryNameChar))
    return {DEFAULT, id};
  return {id.substr(0, colon), id.substr(colon + 1)};
}

std::string AssetLibraries::storePath(const std::string& id) { return split(id).second; }

bool AssetLibraries::exists(const std::string& id, const std::string& type) {
  auto [name, path] = split(id);
  auto library = getLibrary(name);
  return library && library->has(path, type);
}

void AssetLibraries::clear() {
  std::unique_lock lock(registry().mutex);
  registry().paths.clear();
  registry().libraries.clear();
}

}  // namespace kit

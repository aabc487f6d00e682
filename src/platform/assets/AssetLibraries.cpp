/*
 * Keeps the manifest paths and the loaded asset libraries in one locked registry, and maps ids to
 * a library and a path. Loading goes from a registered path through the manifest text and
 * parseManifest to a library that is stored whole, after which its fonts are registered. Lookups
 * split the id first and then search that library's type table. A path has to be set before
 * loadLibrary can succeed, while addLibrary takes a library built without one.
 */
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

// Lookups take the mutex shared and changes take it exclusively. It is not recursive, so
// loadLibrary, which calls libraryPath and addLibrary, must not hold it itself; this also keeps
// file reading and parsing outside the lock.
struct Registry {
  std::shared_mutex mutex;
  std::map<std::string, std::string> paths;
  std::map<std::string, std::shared_ptr<const AssetLibrary>> libraries;
};

Registry& registry() {
  static Registry r;
  return r;
}

// The cast is needed because isalnum is undefined for negative values, which the bytes of
// non-ASCII text can be where char is signed.
bool isLibraryNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

void registerFonts(const AssetLibrary& library) {
  for (const auto& font : library.fonts) FontRegistry::registerFont(font.id, font.family, font.aliases);
}

// Adds a name to the font of its file unless it has it; false when the
// font has all the aliases it takes.
bool addFontName(AssetLibrary::Font& font, const std::string& name) {
  // The name check comes before the limit, so repeating a known name on a full font is not counted
  // as left out.
  if (name == font.family || std::find(font.aliases.begin(), font.aliases.end(), name) != font.aliases.end())
    return true;
  if (font.aliases.size() == AssetLibrary::MAX_FONT_ALIASES) return false;
  font.aliases.push_back(name);
  return true;
}

std::string manifestLabel(const std::string& name, const std::string& file) {
  return "asset manifest " + (file.empty() ? std::string() : "\"" + logQuote(file) + "\" ") + "of library \"" +
         logQuote(name) + "\"";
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
  // Returned as a copy, which stays valid after the lock is released and the entry is changed.
  return it->second;
}

std::shared_ptr<AssetLibrary> AssetLibraries::parseManifest(const std::string& name, const std::string& text,
                                                            const std::string& file) {
  std::optional<Value> json = Value::parseJson(text);
  std::shared_ptr<ValueArray> entries = json ? json->get("assets").asArray() : nullptr;
  if (!entries) {
    logWarning(manifestLabel(name, file) + " cannot be read");
    return nullptr;
  }
  auto library = std::make_shared<AssetLibrary>();
  library->name = name;
  // Indices are kept rather than pointers because push_back may move the fonts to new storage.
  std::map<std::string, size_t> fontAt;  // id -> index in library->fonts
  std::map<std::string, size_t> namesLeftOut;
  for (const Value& entry : *entries) {
    if (!entry.get("id").isString() || !entry.get("type").isString()) {
      logWarning(manifestLabel(name, file) + ": an entry without id or type is skipped");
      continue;
    }
    std::string id = entry.get("id").stringRef();
    std::string type = entry.get("type").stringRef();
    // When an id is listed twice, the later type wins.
    library->types[id] = type;
    if (type == "FONT" && entry.get("fontName").isString()) {
      const std::string family = entry.get("fontName").stringRef();
      // The first entry for a file sets its family. If a second entry for the same id has another
      // fontName, emplace adds nothing, at points to the first font, and the new name becomes one
      // of its aliases.
      auto [at, added] = fontAt.emplace(id, library->fonts.size());
      if (added) library->fonts.push_back({id, family, {}});
      AssetLibrary::Font& font = library->fonts[at->second];
      size_t leftOut = addFontName(font, family) ? 0 : 1;
      if (auto aliases = entry.get("fontAliases").asArray())
        for (const Value& alias : *aliases)
          if (alias.isString() && !addFontName(font, alias.stringRef())) ++leftOut;
      if (leftOut) namesLeftOut[id] += leftOut;
    }
  }
  // One line for the whole manifest, however many fonts overflow.
  if (!namesLeftOut.empty()) {
    // The map is ordered by id, so the first id in that order is named and the rest are only
    // counted: three overflowing fonts give one name and "(and 2 more fonts)".
    const auto& [id, count] = *namesLeftOut.begin();
    const size_t others = namesLeftOut.size() - 1;
    logWarning(manifestLabel(name, file) + ": font \"" + logQuote(id) + "\" is given " + std::to_string(count) +
               " more names than the " + std::to_string(AssetLibrary::MAX_FONT_ALIASES) + " aliases a font takes" +
               (others ? " (and " + std::to_string(others) + " more fonts)" : std::string()) + "; they are left out");
  }
  return library;
}

bool AssetLibraries::loadLibrary(const std::string& name) {
  auto path = libraryPath(name);
  if (!path) {
    logWarning("asset library \"" + logQuote(name) + "\" has no manifest path");
    return false;
  }
  // Stays empty when the file is simply missing, which is how the log line tells "not found" from
  // "refused".
  std::string refusal;
  auto text = Assets::getText(Input::Manifest, *path, &refusal);
  if (!text) {
    logWarning("asset manifest of library \"" + logQuote(name) + "\" " +
               (refusal.empty() ? "not found: " : "refused, " + refusal + ": ") + logQuote(*path));
    return false;
  }
  auto library = parseManifest(name, *text, *path);
  // Returning before addLibrary leaves a library loaded earlier in place when the new text cannot
  // be parsed.
  if (!library) return false;
  addLibrary(library);
  registerFonts(*library);
  return true;
}

void AssetLibraries::addLibrary(std::shared_ptr<const AssetLibrary> library) {
  if (!library) return;
  std::unique_lock lock(registry().mutex);
  // std::move is only a cast here; the name is read for the key before the assignment empties the
  // pointer. Holders of a replaced library keep it alive through their own pointers.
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
  // "shared:a/b.png" has its colon at 6 and gives "shared" and "a/b.png". "C:/x.png" has it at 1,
  // and "my lib:x" has a space before it, so both stay whole in the default library.
  if (colon == std::string::npos || colon < 2 ||
      !std::all_of(id.begin(), id.begin() + static_cast<std::ptrdiff_t>(colon), isLibraryNameChar))
    return {DEFAULT, id};
  return {id.substr(0, colon), id.substr(colon + 1)};
}

std::string AssetLibraries::storePath(const std::string& id) { return split(id).second; }

bool AssetLibraries::exists(const std::string& id, const std::string& type) {
  auto [name, path] = split(id);
  auto library = getLibrary(name);
  // No lock is held here: the shared pointer keeps the library alive even if another thread
  // replaces it meanwhile, and its contents are const.
  return library && library->has(path, type);
}

void AssetLibraries::clear() {
  std::unique_lock lock(registry().mutex);
  // Only the registry is emptied; names already given to FontRegistry are not withdrawn here.
  registry().paths.clear();
  registry().libraries.clear();
}

}  // namespace kit

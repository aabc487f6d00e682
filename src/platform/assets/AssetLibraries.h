#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/Input.h"

namespace kit {

// One asset library as its manifest describes it: every asset it holds, by
// id, with the asset's type ("IMAGE", "TEXT", "SOUND", "MUSIC", "BINARY",
// "FONT"), and the family names its font files are registered under.
struct AssetLibrary {
  // A font file, read once, under its family name and its aliases. Real
  // libraries give a font one or two aliases; a name is a map entry that
  // every text lookup searches, so a font takes at most MAX_FONT_ALIASES,
  // and entries naming the same file add theirs to the first.
  struct Font {
    std::string id;
    std::string family;
    std::vector<std::string> aliases;
  };
  static constexpr size_t MAX_FONT_ALIASES = 16;

  std::string name;
  std::map<std::string, std::string> types;  // id -> type
  std::vector<Font> fonts;

  // True when the library lists the id with exactly that type.
  bool has(const std::string& id, const std::string& type) const;
};

// The registry of asset libraries. A library is known by a manifest path
// (setLibraryPath) and becomes usable once loaded from it (loadLibrary).
//
// Ids address libraries by prefix: "shared:assets/shared/images/x.png" is
// the asset "assets/shared/images/x.png" of library "shared"; an id without
// a prefix belongs to library "default". The file of an id is its path
// without the prefix (storePath), which is what kit::Assets resolves.
//
// Manifest format (JSON):
//   {"name": "shared", "assets": [{"id": "assets/shared/x.png", "type": "IMAGE"},
//     {"id": "assets/fonts/vcr.ttf", "type": "FONT", "fontName": "VCR OSD Mono",
//      "fontAliases": ["VCR"]}]}
//
// Thread-safe: loader threads ask exists() while the frame loop loads.
class AssetLibraries {
 public:
  static constexpr const char* DEFAULT = "default";
  // The largest manifest read. An entry is some 60-100 bytes and the
  // largest library lists a few thousand assets (some hundred kB); this
  // leaves room for a hundred thousand, and a file past it is no manifest.
  static constexpr size_t MAX_MANIFEST_BYTES = inputBytes(Input::Manifest);

  static void setLibraryPath(const std::string& name, const std::string& manifestId);
  static std::optional<std::string> libraryPath(const std::string& name);

  // Reads the manifest registered for the name, registers the library under
  // it and its fonts with the font registry. False, with one logged line,
  // when no path is registered or the manifest cannot be read; a library
  // loaded before stays as it was.
  static bool loadLibrary(const std::string& name);
  // Parses a manifest's text into a library (null, and one logged line,
  // when it is not a manifest). `file` names it in the lines logged.
  static std::shared_ptr<AssetLibrary> parseManifest(const std::string& name, const std::string& text,
                                                     const std::string& file = {});
  // Registers a library under its name, replacing one of that name.
  static void addLibrary(std::shared_ptr<const AssetLibrary> library);

  static std::shared_ptr<const AssetLibrary> getLibrary(const std::string& name);
  static std::vector<std::string> libraryNames();

  // The library and the path an id names ("default" for an id without a
  // prefix). A prefix is two or more letters, digits, '_' or '-' before the
  // first colon; a single letter would be a drive.
  static std::pair<std::string, std::string> split(const std::string& id);
  static std::string storePath(const std::string& id);

  // True when the id's library is loaded and lists the id's path with the
  // type.
  static bool exists(const std::string& id, const std::string& type);

  // Forgets every library and path (tests).
  static void clear();
};

}  // namespace kit

/*
 * Builds the JSON text of one manifest per asset library from the list of generated files. For
 * each library, build() keeps the files under its folders, asks typeOf() for their type, drops
 * those without one and adds family names to fonts. The results are returned as path and text
 * pairs; nothing is written to disk here.
 */
#include "LibraryManifests.h"

#include <map>

namespace assetgen::LibraryManifests {

namespace {

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool startsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// The order of tests matters: the folder rule comes before the extensions, so "assets/sm/a.png"
// gives "" and not "IMAGE".
std::string typeOf(const std::string& path) {
  // The StepMania folder, per-song offsets and replays are found on disk.
  if (startsWith(path, "assets/sm/") || startsWith(path, "assets/replays/") || endsWith(path, ".offset")) return "";
  if (endsWith(path, ".png")) return "IMAGE";
  if (endsWith(path, ".xml") || endsWith(path, ".txt") || endsWith(path, ".json") || endsWith(path, ".lua"))
    return "TEXT";
  if (endsWith(path, ".ogg")) {
    if (startsWith(path, "assets/songs/") || path.find("/music/") != std::string::npos) return "MUSIC";
    return "SOUND";
  }
  if (endsWith(path, ".mp4") || endsWith(path, ".webm")) return "BINARY";
  if (endsWith(path, ".ttf") || endsWith(path, ".otf")) return "FONT";
  return "";
}

std::vector<std::pair<std::string, std::string>> build(const Manifest& manifest,
                                                       const std::vector<std::string>& files) {
  // The pointers lead into the manifest's own JSON, so they hold only while the manifest lives
  // unchanged.
  std::map<std::string, const nlohmann::json*> fonts;
  for (const auto& e : manifest.entries())
    if (e.at("kind") == "font") fonts[e.at("path").get<std::string>()] = &e;

  // Folders owned by the named libraries, which the default library must leave out even when they
  // lie inside its own folder.
  std::vector<std::string> libraryFolders;
  for (const auto& lib : manifest.libraries())
    if (lib.at("name") != "default") libraryFolders.push_back(lib.at("folder"));

  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& lib : manifest.libraries()) {
    const std::string name = lib.at("name"), folder = lib.at("folder");
    const bool isDefault = name == "default";
    std::vector<std::string> roots = {folder};
    for (const auto& extra : lib.value("extraFolders", nlohmann::json::array())) roots.push_back(extra);

    nlohmann::ordered_json assets = nlohmann::ordered_json::array();
    for (const std::string& file : files) {
      bool inside = false;
      // A plain text prefix: a folder given without its closing slash also takes in siblings whose
      // names begin the same way.
      for (const std::string& r : roots) inside = inside || startsWith(file, r);
      // Applied after the roots, so it also overrides the default library's extraFolders.
      if (isDefault)
        for (const std::string& other : libraryFolders) inside = inside && !startsWith(file, other);
      const std::string type = typeOf(file);
      if (!inside || type.empty()) continue;
      // The ordered JSON type keeps "id" before "type" in the text, and the assets follow the
      // order of `files`, so equal input gives equal text.
      nlohmann::ordered_json item = {{"id", file}, {"type", type}};
      if (auto f = fonts.find(file); f != fonts.end()) {
        item["fontName"] = f->second->at("family");
        if (f->second->contains("aliases")) item["fontAliases"] = f->second->at("aliases");
      }
      assets.push_back(item);
    }
    // One asset a line keeps the files easy to read and to diff.
    std::string text = "{\n  \"name\": " + nlohmann::json(name).dump() + ",\n  \"assets\": [";
    for (size_t i = 0; i < assets.size(); ++i) text += (i ? ",\n    " : "\n    ") + assets[i].dump();
    // An empty library closes its bracket on the same line, giving "assets": [].
    text += assets.empty() ? "]\n}\n" : "\n  ]\n}\n";
    // Manifest::allOutputs forms the same path for a library; the two must change together.
    out.emplace_back("manifest/" + name + ".json", text);
  }
  return out;
}

}  // namespace assetgen::LibraryManifests

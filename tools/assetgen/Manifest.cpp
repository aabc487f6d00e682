/*
 * Loads the asset manifest, checks it and works out which files its entries produce. load() parses
 * the text, then passes each entry's kind, output paths and resource name through checks, so a
 * faulty manifest stops with an exception before a Manifest is returned. outputsOf() is the one
 * place that maps an entry to its files; both the checks in load() and the full list from
 * allOutputs() rest on it.
 */
#include "Manifest.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace assetgen {

namespace {

// A new kind must be added here, and also in outputsOf() if it makes anything but the single file
// at "path".
const std::set<std::string> kKinds = {"image", "sparrow", "packer", "grid", "sound", "music",
                                      "song", "text", "offsets", "font", "video"};

// An engine picture that stands for an embedded resource must carry the name
// its class loads, and the engine ids must lead that name to the picture.
void checkResource(const nlohmann::json& doc, const nlohmann::json& entry) {
  if (!entry.contains("resource")) return;
  // Dots become underscores: class "ui.Logo" expects "__ASSET__:bitmap_ui_Logo". An entry without
  // a class expects the bare prefix.
  std::string expected = "__ASSET__:bitmap_" + entry.value("class", std::string());
  std::replace(expected.begin(), expected.end(), '.', '_');
  const std::string resource = entry.at("resource"), path = entry.at("path");
  if (resource != expected)
    throw std::runtime_error("manifest resource " + resource + " is not the name of its class, " + expected);
  const nlohmann::json ids = doc.value("engineIds", nlohmann::json::object());
  // A missing id reads as an empty string and so fails the comparison like a wrong one.
  if (ids.value(resource, std::string()) != path)
    throw std::runtime_error("manifest engineIds does not lead resource " + resource + " to " + path);
}

}  // namespace

Manifest Manifest::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read manifest " + file.string());
  std::stringstream buffer;
  buffer << in.rdbuf();
  Manifest m;
  // The text is kept exactly as read, apart from the parsed document, so text() returns the file's
  // own bytes.
  m.text_ = buffer.str();
  try {
    m.doc_ = nlohmann::json::parse(m.text_);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error("manifest " + file.string() + " is not valid JSON: " + e.what());
  }
  if (!m.doc_.contains("assets") || !m.doc_["assets"].is_array() || !m.doc_.contains("libraries"))
    throw std::runtime_error("manifest " + file.string() + " lacks \"assets\" or \"libraries\"");
  std::set<std::string> seen;
  for (const auto& e : m.entries()) {
    std::string kind = e.value("kind", "");
    // Checked before outputsOf(), which would treat an unknown kind as a single-file entry.
    if (!kKinds.count(kind)) throw std::runtime_error("manifest entry with unknown kind: " + e.dump());
    for (const std::string& path : outputsOf(e)) {
      // Tested on the finished output paths, so ".." in a song's folder is caught too. The search
      // is for the two dots anywhere, which also refuses a name like "a..b".
      if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos)
        throw std::runtime_error("manifest path leaves the output root: " + path);
      // `seen` spans all entries, so two entries that would write the same file are refused, as is
      // one entry that names a file twice.
      if (!seen.insert(path).second) throw std::runtime_error("manifest lists a file twice: " + path);
    }
    checkResource(m.doc_, e);
  }
  return m;
}

std::vector<std::string> Manifest::chartFiles(const nlohmann::json& song) {
  std::vector<std::string> files;
  const std::string folder = song.at("folder");
  for (const auto& d : song.at("charts")) {
    std::string diff = d;
    // Folder "tune" with charts "easy" and "normal" gives "tune-easy" and "tune".
    files.push_back(diff == "normal" ? folder : folder + "-" + diff);
  }
  return files;
}

std::vector<std::string> Manifest::outputsOf(const nlohmann::json& entry) {
  const std::string kind = entry.at("kind");
  // For sheets "path" carries no extension: the picture and its frame list share the stem.
  if (kind == "sparrow") return {entry.at("path").get<std::string>() + ".png", entry.at("path").get<std::string>() + ".xml"};
  if (kind == "packer") return {entry.at("path").get<std::string>() + ".png", entry.at("path").get<std::string>() + ".txt"};
  if (kind == "song") {
    const std::string folder = entry.at("folder");
    std::vector<std::string> out;
    for (const std::string& f : chartFiles(entry)) out.push_back("assets/data/" + folder + "/" + f + ".json");
    out.push_back("assets/data/" + folder + "/0.offset");
    out.push_back("assets/songs/" + folder + "/Inst.ogg");
    out.push_back("assets/songs/" + folder + "/Voices.ogg");
    return out;
  }
  return {entry.at("path").get<std::string>()};
}

std::vector<std::string> Manifest::allOutputs() const {
  std::vector<std::string> all;
  // outputsOf() returns a fresh vector that lives through the loop, so its strings can be moved
  // out.
  for (const auto& e : entries())
    for (std::string& p : outputsOf(e)) all.push_back(std::move(p));
  for (const auto& lib : libraries()) all.push_back("manifest/" + lib.at("name").get<std::string>() + ".json");
  // LibraryManifests::build expects a sorted list, and sorting makes the result independent of the
  // order of entries.
  std::sort(all.begin(), all.end());
  return all;
}

}  // namespace assetgen

#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace assetgen {

// The asset manifest (tools/assets/manifest.json): every file of the
// placeholder tree as data. Entries stay JSON; each generator step reads the
// keys of its own kind.
class Manifest {
 public:
  // Throws std::runtime_error naming the file and the fault.
  static Manifest load(const std::filesystem::path& file);

  const std::string& text() const { return text_; }
  const nlohmann::json& entries() const { return doc_.at("assets"); }
  const nlohmann::json& libraries() const { return doc_.at("libraries"); }

  // Paths, relative to the output root, of the files one entry produces.
  static std::vector<std::string> outputsOf(const nlohmann::json& entry);
  // Every file of the tree, library manifests included, sorted.
  std::vector<std::string> allOutputs() const;

  // Chart file names of a song entry, in the entry's order ("" = normal).
  static std::vector<std::string> chartFiles(const nlohmann::json& song);

 private:
  std::string text_;
  nlohmann::json doc_;
};

}  // namespace assetgen

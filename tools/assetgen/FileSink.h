#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen {

// Writes files below one output root. Each file appears whole or not at all
// (written beside its place, then renamed), so two generators running into the
// same root, or a game reading it, never see half a file.
class FileSink {
 public:
  explicit FileSink(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path pathOf(const std::string& relative) const { return root_ / relative; }

  void write(const std::string& relative, std::string_view bytes) const;
  void write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
  // Moves a finished file (made by another program) into its place.
  void adopt(const std::filesystem::path& finished, const std::string& relative) const;
  // A fresh scratch path for an external program's output.
  std::filesystem::path scratch(const std::string& relative, const std::string& extension) const;

 private:
  std::filesystem::path root_;
};

std::string readFile(const std::filesystem::path& file);

}  // namespace assetgen

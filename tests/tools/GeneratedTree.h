#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The asset tree these tests look at: generated once per test run into a
// temporary folder by the real generator executable, removed at exit.
namespace generated_tree {

const std::filesystem::path& root();
const nlohmann::json& manifest();
std::filesystem::path manifestFile();

// Runs the generator; returns its exit status and, when asked, its output.
int runGenerator(const std::filesystem::path& out, const std::string& extraArgs, std::string* output = nullptr,
                 const std::filesystem::path& manifest = manifestFile());

std::string readAll(const std::filesystem::path& file);

// A decoded picture of the tree, channels as stored in the file.
struct Picture {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;
  const uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
};
// The picture of an asset id of the generated tree; empty when it does not
// decode.
Picture loadPicture(const std::string& id);
// The frames of a Sparrow atlas of the generated tree (its ".xml" id), by
// name; empty when the file does not read.
struct FrameRect {
  int x = 0, y = 0, width = 0, height = 0;
};
std::map<std::string, FrameRect> sparrowFrames(const std::string& xmlId);

// A fresh empty folder below the run's scratch folder.
std::filesystem::path scratchFolder(const std::string& name);

}  // namespace generated_tree

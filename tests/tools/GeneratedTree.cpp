/*
 * Provides the asset tests with their tree and the means to read it. On first use root() settles
 * on the folder named by PXE_TOOLS_TEST_TREE or has runGenerator fill a scratch folder, and
 * loadPicture and sparrowFrames then resolve asset ids below it. Scratch folders share one parent
 * per process, which a gtest environment deletes after the tests. Unreadable files give empty
 * results, while a tree that cannot be had throws.
 */
#include "GeneratedTree.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <pugixml.hpp>
#include <sstream>
#include <stb/stb_image.h>
#include <stdexcept>
#include <unistd.h>

namespace generated_tree {

namespace {

std::filesystem::path scratchRoot() {
  // The process id keeps test executables that run at the same time out of each other's folders.
  static const std::filesystem::path p =
      std::filesystem::temp_directory_path() / ("assetgen-test-" + std::to_string(::getpid()));
  return p;
}

// Found through the running executable's own link, so the working directory does not matter.
std::filesystem::path generatorFile() {
  // The generator is built beside the test executables.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "assetgen";
}

// Keeps spaces and shell characters literal; the text itself must hold no single quote, which
// would end the quoting.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

class ScratchCleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code ec;
    // With the error code overload a failed removal does not throw, and a folder that was never
    // made is no error.
    std::filesystem::remove_all(scratchRoot(), ec);
  }
};

// Registered during static initialisation, before the tests run; gtest owns the object and deletes
// it.
[[maybe_unused]] ::testing::Environment* const cleanup = ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

}  // namespace

std::filesystem::path manifestFile() {
  const char* source = std::getenv("PXE_SOURCE_DIR");
  if (!source) throw std::runtime_error("PXE_SOURCE_DIR is not set (run through ctest)");
  return std::filesystem::path(source) / "tools/assets/manifest.json";
}

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

int runGenerator(const std::filesystem::path& out, const std::string& extraArgs, std::string* output,
                 const std::filesystem::path& manifest) {
  // extraArgs stays unquoted so that the shell splits it into several arguments, and error output
  // joins the text handed back.
  std::string command = quoted(generatorFile().string()) + " --manifest " + quoted(manifest.string()) +
                        " --out " + quoted(out.string()) + " " + extraArgs + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  int status = ::pclose(pipe);
  if (output) *output = text;
  // -1 means the pipe did not open or the command did not exit normally; other values are the exit
  // status.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Picture loadPicture(const std::string& id) {
  const std::string bytes = readAll(root() / id);
  Picture p;
  // The final 0 keeps the channels as stored.
  stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                        &p.width, &p.height, &p.channels, 0);
  if (!data) return {};
  p.pixels.assign(data, data + static_cast<size_t>(p.width) * p.height * p.channels);
  stbi_image_free(data);
  return p;
}

std::map<std::string, FrameRect> sparrowFrames(const std::string& xmlId) {
  std::map<std::string, FrameRect> frames;
  pugi::xml_document doc;
  if (!doc.load_file((root() / xmlId).c_str())) return frames;
  for (pugi::xml_node sub : doc.child("TextureAtlas").children("SubTexture"))
    frames[sub.attribute("name").value()] = {sub.attribute("x").as_int(), sub.attribute("y").as_int(),
                                             sub.attribute("width").as_int(), sub.attribute("height").as_int()};
  return frames;
}

std::filesystem::path scratchFolder(const std::string& name) {
  std::filesystem::path p = scratchRoot() / name;
  // A second call with the same name wipes what the first one left, and "tree" is the name root()
  // uses.
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

const std::filesystem::path& root() {
  static std::once_flag once;
  static std::filesystem::path tree;
  // If the lambda throws, the flag stays unset and the next caller tries again.
  std::call_once(once, [] {
    // Under ctest the run's tree is made once before the tool tests, which
    // only read it.
    if (const char* shared = std::getenv("PXE_TOOLS_TEST_TREE"); shared && *shared) {
      tree = shared;
      // A folder without the stamp counts as missing, even if it exists.
      if (!std::filesystem::exists(tree / ".assetgen-stamp"))
        throw std::runtime_error("the run's generated tree is missing: " + tree.string());
      return;
    }
    tree = scratchFolder("tree");
    std::string output;
    int status = runGenerator(tree, "--force", &output);
    if (status != 0) throw std::runtime_error("generator failed: " + output);
    std::printf("%s", output.c_str());
  });
  return tree;
}

const nlohmann::json& manifest() {
  static const nlohmann::json doc = nlohmann::json::parse(readAll(manifestFile()));
  return doc;
}

}  // namespace generated_tree

#pragma once

#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace game {

// The asset libraries of the game and where their manifests are: start-up
// registers one manifest path per library and hands the names to the
// library preloader, which loads all of them before the first state.
class ManifestResources {
 public:
  ManifestResources() = delete;

  // The twelve libraries, in loading order.
  static const std::vector<std::string> LIBRARY_NAMES;

  // Base of the manifest paths: the configuration's "rootPath", else "./".
  static inline std::string rootPath = "./";
  // Names the preloader loads (the libraries not registered yet).
  static inline std::vector<std::string> preloadLibraryNames;

  // "manifest/<name>.json".
  static std::string manifestPath(const std::string& library);
  // Fills the statics from the configuration (a map, or null) and registers
  // each library's manifest path (rootPath + manifest path).
  static void init(const kit::Value& config);
};

}  // namespace game

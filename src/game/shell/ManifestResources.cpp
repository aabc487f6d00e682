/*
 * Turns the configured root into one manifest path per asset library, then lists the libraries
 * still to be loaded.
 */
#include "game/shell/ManifestResources.h"

#include "platform/assets/AssetLibraries.h"

namespace game {

const std::vector<std::string> ManifestResources::LIBRARY_NAMES = {
    "songs", "shared", "tutorial", "mirelok", "week1", "week2", "week3", "week4", "week5", "week6", "sm", "default"};

std::string ManifestResources::manifestPath(const std::string& library) { return "manifest/" + library + ".json"; }

void ManifestResources::init(const kit::Value& config) {
  // Emptied first, so a second call lists no library twice.
  preloadLibraryNames.clear();
  kit::Value configured = config.get("rootPath");
  // Joined without a separator, so a configured value needs its trailing slash: "base/" gives
  // "base/manifest/shared.json".
  rootPath = configured.isNull() ? "./" : configured.asString();
  for (const auto& name : LIBRARY_NAMES) kit::AssetLibraries::setLibraryPath(name, rootPath + manifestPath(name));
  // A library registered already (none is, at start-up) needs no loading.
  for (const auto& name : LIBRARY_NAMES)
    if (!kit::AssetLibraries::getLibrary(name)) preloadLibraryNames.push_back(name);
}

}  // namespace game

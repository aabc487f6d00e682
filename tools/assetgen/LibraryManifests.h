#pragma once

#include <string>
#include <vector>

#include "Manifest.h"

namespace assetgen {

// The asset-library manifests (manifest/<name>.json) that start-up registers:
// one per library, each listing the ids of its folder with their asset type,
// fonts with the family name the text layer registers them under.
namespace LibraryManifests {

// Asset type of a file by extension and folder; "" for files that are read
// from disk only and never declared.
std::string typeOf(const std::string& path);

// The manifest text of every library, keyed by its file path, from the
// sorted list of generated files.
std::vector<std::pair<std::string, std::string>> build(const Manifest& manifest,
                                                       const std::vector<std::string>& files);

}  // namespace LibraryManifests

}  // namespace assetgen

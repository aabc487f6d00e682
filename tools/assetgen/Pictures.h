#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Canvas.h"

namespace assetgen {

struct AtlasFrame {
  std::string name;
  int x, y, width, height;
};

struct AtlasSheet {
  Canvas picture;
  std::vector<AtlasFrame> frames;
};

// Placeholder pictures that say what they are: a plain image shows its key
// and size, an atlas frame its full frame name, a grid cell its index.
namespace Pictures {

// The label of a picture: its path without "assets/" and the extension.
std::string keyOf(const std::string& path);

Canvas image(const nlohmann::json& entry);
Canvas grid(const nlohmann::json& entry);
// Frames are named stem + four-digit counter and packed in manifest order.
AtlasSheet atlas(const nlohmann::json& entry);

std::string sparrowXml(const std::string& imageFile, const std::vector<AtlasFrame>& frames);
std::string packerText(const std::vector<AtlasFrame>& frames);

}  // namespace Pictures

}  // namespace assetgen

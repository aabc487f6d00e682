#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "FileSink.h"

namespace assetgen {

// Short cut-scene clips made by Debian's ffmpeg from one labelled still.
// The encoders run single-threaded with bit-exact flags and no metadata, so
// the same still gives the same bytes.
class VideoMaker {
 public:
  // Throws std::runtime_error when ffmpeg is missing or fails.
  static void make(const nlohmann::json& entry, const FileSink& sink);
};

}  // namespace assetgen

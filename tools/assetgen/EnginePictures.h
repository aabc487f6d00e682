#pragma once

#include <string>

#include "Canvas.h"

namespace assetgen::EnginePictures {

// The engine's own pictures, drawn to their described look rather than as
// labelled placeholders: "default" (sprite without frames), "button" (three
// stacked button faces), "glow" and "vignette" (preloader logo pieces),
// "logo" (splash logo), "diagonal-gradient" (fade transition), "tiles-square",
// "tiles-circle", "tiles-diamond" (tile transition frames), "cursor" (mouse
// pointer) and "virtual-pad" (on-screen pad atlas). Throws
// std::runtime_error for another name.
Canvas paint(const std::string& name, int width, int height);

}  // namespace assetgen::EnginePictures

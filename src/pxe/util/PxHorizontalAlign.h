#pragma once

#include <string>

namespace pxe {

// Horizontal placement of the scaled game area in the window.
enum class PxHorizontalAlign { LEFT = 0, CENTER = 1, RIGHT = 2 };

inline std::string toString(PxHorizontalAlign align) {
  switch (align) {
    case PxHorizontalAlign::LEFT: return "PxHorizontalAlign.LEFT";
    case PxHorizontalAlign::CENTER: return "PxHorizontalAlign.CENTER";
    case PxHorizontalAlign::RIGHT: return "PxHorizontalAlign.RIGHT";
  }
  return "PxHorizontalAlign.CENTER";
}

}  // namespace pxe

#pragma once

#include <string>

namespace pxe {

// Vertical placement of the scaled game area in the window.
enum class PxVerticalAlign { TOP = 0, CENTER = 1, BOTTOM = 2 };

inline std::string toString(PxVerticalAlign align) {
  switch (align) {
    case PxVerticalAlign::TOP: return "PxVerticalAlign.TOP";
    case PxVerticalAlign::CENTER: return "PxVerticalAlign.CENTER";
    case PxVerticalAlign::BOTTOM: return "PxVerticalAlign.BOTTOM";
  }
  return "PxVerticalAlign.CENTER";
}

}  // namespace pxe

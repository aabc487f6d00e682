#pragma once

#include <string>

namespace pxe {

// The axes of screen centring and camera shake.
enum class PxAxes { X = 0, Y = 1, XY = 2 };

inline std::string toString(PxAxes axes) {
  switch (axes) {
    case PxAxes::X: return "PxAxes.X";
    case PxAxes::Y: return "PxAxes.Y";
    case PxAxes::XY: return "PxAxes.XY";
  }
  return "PxAxes.XY";
}

}  // namespace pxe

#pragma once

#include <cstdint>
#include <string_view>

namespace pxe {

// How a bar's filled part is laid out along its length.
enum class PxBarFillDirection : int32_t {
  LEFT_TO_RIGHT = 0,          // starts at the left edge
  RIGHT_TO_LEFT = 1,          // ends at the right edge
  TOP_TO_BOTTOM = 2,          // starts at the top edge
  BOTTOM_TO_TOP = 3,          // ends at the bottom edge
  HORIZONTAL_INSIDE_OUT = 4,  // centred, grows outwards
  HORIZONTAL_OUTSIDE_IN = 5,
  VERTICAL_INSIDE_OUT = 6,
  VERTICAL_OUTSIDE_IN = 7,
};

inline bool isHorizontal(PxBarFillDirection d) {
  switch (d) {
    case PxBarFillDirection::LEFT_TO_RIGHT:
    case PxBarFillDirection::RIGHT_TO_LEFT:
    case PxBarFillDirection::HORIZONTAL_INSIDE_OUT:
    case PxBarFillDirection::HORIZONTAL_OUTSIDE_IN:
      return true;
    default:
      return false;
  }
}

// The direction named like its constant ("RIGHT_TO_LEFT"); throws
// std::invalid_argument for any other name.
PxBarFillDirection fillDirectionFromName(std::string_view name);

}  // namespace pxe

/*
 * Turns a direction's name into its enum value by its position in a table, so the names must stay
 * in the enum's order; a name without an exact match throws std::invalid_argument.
 */
#include "pxe/ui/PxBarFillDirection.h"

#include <array>
#include <stdexcept>
#include <string>

namespace pxe {

PxBarFillDirection fillDirectionFromName(std::string_view name) {
  static constexpr std::array<std::string_view, 8> names{
      "LEFT_TO_RIGHT",         "RIGHT_TO_LEFT",         "TOP_TO_BOTTOM",       "BOTTOM_TO_TOP",
      "HORIZONTAL_INSIDE_OUT", "HORIZONTAL_OUTSIDE_IN", "VERTICAL_INSIDE_OUT", "VERTICAL_OUTSIDE_IN"};
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<PxBarFillDirection>(i);
  throw std::invalid_argument("pxe.ui.PxBarFillDirection has no constructor \"" + std::string(name) + "\"");
}

}  // namespace pxe

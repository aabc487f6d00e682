#pragma once

#include <optional>
#include <string>

#include "platform/text/TextFormat.h"

namespace pxe {

// Horizontal alignment as a readable word ("left", "center", "right",
// "justify") and its conversion to and from the platform's numeric value.
// The words are matched exactly: "Center" is no alignment word and means left.
class PxTextAlign {
 public:
  PxTextAlign() = delete;

  static constexpr const char* LEFT = "left";
  static constexpr const char* CENTER = "center";
  static constexpr const char* RIGHT = "right";
  static constexpr const char* JUSTIFY = "justify";

  // Anything but "center", "justify" and "right", absent included, is left.
  static kit::TextFormatAlign toPlatform(const std::optional<std::string>& alignment);
  // Any value but CENTER, JUSTIFY and RIGHT, absent included, is "left".
  static std::string fromPlatform(std::optional<int> value);
  static std::string fromPlatform(std::optional<kit::TextFormatAlign> value);
};

}  // namespace pxe

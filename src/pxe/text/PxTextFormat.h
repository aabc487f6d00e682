#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/Object.h"
#include "platform/text/TextFormat.h"
#include "pxe/util/PxRange.h"

namespace pxe {

// The style of a range of a text sprite's characters: the platform format
// for the text itself (colour, bold, italic; everything else unset, so the
// sprite's own font and size stay) and the colour the range takes in the
// sprite's border passes.
class PxTextFormat : public kit::Object {
  KIT_CLASS(PxTextFormat)
  // An absent argument leaves its attribute unset; an absent border colour
  // is transparent black.
  explicit PxTextFormat(std::optional<uint32_t> color = std::nullopt, std::optional<bool> bold = std::nullopt,
                        std::optional<bool> italic = std::nullopt,
                        std::optional<uint32_t> borderColor = std::nullopt);

  uint32_t borderColor = 0;  // 0xAARRGGBB
  kit::TextFormat format;
};

// A format attached to the characters from `range.start` up to `range.end`.
// The indexes are kept as given, even an end below the start: the platform
// text field ignores such a range.
class PxTextFormatRange : public kit::Object {
  KIT_CLASS(PxTextFormatRange)
  PxTextFormatRange(std::shared_ptr<PxTextFormat> format = nullptr, int start = 0, int end = 0)
      : range(start, end), format(std::move(format)) {}

  PxRange<int> range;
  std::shared_ptr<PxTextFormat> format;
};

}  // namespace pxe

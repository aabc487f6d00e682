/*
 * Binds the range formats' properties and builds a format from optional attributes.
 */
#include "pxe/text/PxTextFormat.h"

namespace pxe {

KIT_BIND(PxTextFormat, kit::Object, "pxe.text.PxTextFormat") { b.field("borderColor", &PxTextFormat::borderColor); }

KIT_BIND(PxTextFormatRange, kit::Object, "pxe.text.PxTextFormatRange") {
  b.field("format", &PxTextFormatRange::format);
  // The indexes sit inside the nested range, so accessors reach them. They are stored unchecked;
  // PxText::applyFormats clips the end when it draws.
  b.custom(
      "start", [](const PxTextFormatRange& r) { return kit::Value(r.range.start); },
      [](PxTextFormatRange& r, const kit::Value& v) { r.range.start = static_cast<int>(v.asInt()); });
  b.custom(
      "end", [](const PxTextFormatRange& r) { return kit::Value(r.range.end); },
      [](PxTextFormatRange& r, const kit::Value& v) { r.range.end = static_cast<int>(v.asInt()); });
}

PxTextFormat::PxTextFormat(std::optional<uint32_t> color, std::optional<bool> bold, std::optional<bool> italic,
                           std::optional<uint32_t> borderColor)
    : borderColor(borderColor.value_or(0)) {
  // Absent values are passed on as absent, not as black or false.
  format.color = color;
  format.bold = bold;
  format.italic = italic;
}

}  // namespace pxe

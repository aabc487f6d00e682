#pragma once

#include "platform/geom/Geom.h"
#include "platform/text/TextLayout.h"

namespace kit {

class BitmapData;

// Draws laid-out text into a bitmap, glyph by glyph, anti-aliased, over what
// the bitmap already holds (source over, with the same colour arithmetic as
// every other CPU drawing path).
//
// - `m` maps field coordinates to bitmap pixels; glyphs are rasterised
//   through its scale, rotation and skew, not stretched afterwards.
// - Only what lies inside the field's box (0, 0, fieldWidth, fieldHeight) is
//   drawn, and only inside `clip` (bitmap pixels) when one is given.
// - The colour transform applies to the glyph pixels only: its alpha offset
//   does not tint the empty parts of the field.
class TextRasterizer {
 public:
  static void draw(const TextLayout& layout, double fieldWidth, double fieldHeight, BitmapData& target,
                   const Matrix& m, const ColorTransform* ct = nullptr, const Rectangle* clip = nullptr);
};

}  // namespace kit

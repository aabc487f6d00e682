#pragma once

namespace pxe {

// What a text sprite draws around its glyphs, in the border colour.
enum class PxTextBorderStyle {
  NONE = 0,
  SHADOW = 1,        // copies moved down and to the right, under the text
  OUTLINE = 2,       // copies in the eight directions around the text
  OUTLINE_FAST = 3,  // copies in the four diagonal directions only
};

}  // namespace pxe

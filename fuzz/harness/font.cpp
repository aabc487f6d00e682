// A font file's bytes: loaded, measured, and some characters drawn plain,
// bold, italic and turned.
#include "../FuzzSupport.h"
#include "platform/text/Font.h"

PXE_FUZZ_INIT {
  fuzz::quiet();
  return 0;
}

PXE_FUZZ_TARGET {
  auto font = kit::Font::load(fuzz::bytes(data, size), "fuzzed", "fuzzed");
  if (!font) return 0;
  for (double size : {12.0, 0.5, 200.0}) {
    // Here size is the loop's font size, hiding the input's byte count.
    font->metrics(size);
    // No character precedes the first, so 'A' is kerned against 0, then 'g' against 'A'.
    char32_t previous = 0;
    for (char32_t c : {U'A', U'g', U' ', U'\u00e9', U'\u4e2d', U'\U0001F600'}) {
      font->hasGlyph(c);
      font->advance(c, size, true);
      font->kerning(previous, c, size);
      previous = c;
      kit::GlyphImage image;
      font->renderGlyph(c, size, false, false, kit::Matrix(), kit::Point(), image);
      // The same image object goes in again, after the plain drawing above has used it.
      font->renderGlyph(c, size, true, true, kit::Matrix{0, 1, -1, 0, 0, 0}, kit::Point{3.5, 2}, image);
    }
  }
  return 0;
}

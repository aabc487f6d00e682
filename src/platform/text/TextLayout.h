#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/text/Font.h"
#include "platform/text/TextFormat.h"

namespace kit {

// A text format with every attribute decided and its font found, as drawn.
struct TextStyle {
  std::shared_ptr<Font> font;  // null only while no font at all is registered
  double size = 12;
  uint32_t color = 0;  // 0xRRGGBB
  bool bold = false, italic = false, underline = false, kerning = true;
  TextFormatAlign align = TextFormatAlign::LEFT;
  double leading = 0, letterSpacing = 0;
  FontMetrics metrics;

  // Fills the unset attributes of `format` with their defaults (see
  // TextFormat) and finds its font through the font registry.
  static TextStyle from(const TextFormat& format);
};

// The characters from `begin` on (up to the next run) share one style.
struct StyledRun {
  int begin = 0;
  TextStyle style;
};

struct PlacedGlyph {
  char32_t c = 0;
  int index = 0;      // character index in the text
  int style = 0;      // index into TextLayout::styles
  double x = 0;       // pen position on the baseline, field coordinates
  double advance = 0;
};

struct TextLine {
  int begin = 0, end = 0;  // characters on the line, hanging spaces included, line breaks excluded
  int next = 0;            // first character of the following line
  double x = 0, y = 0;     // top-left corner of the line's box in the field
  double width = 0;        // of the visible characters (hanging spaces excluded)
  double ascent = 0, descent = 0, leading = 0;
  bool wrapped = false;    // ended by word wrap rather than a line break or the end
  std::vector<PlacedGlyph> glyphs;

  double baseline() const { return y + ascent; }
  double height() const { return ascent + descent; }
};

// Lines and glyph positions of a styled text inside a field.
//
// Rules:
//  - The field keeps a gutter of kGutter (2) pixels on each side: the first
//    line's box starts at (2, 2), and a field sized to its text is
//    textWidth + 4 wide and textHeight + 4 high.
//  - Line breaks: "\n", "\r" and the pair "\r\n" (one break) end a paragraph.
//    They are always honoured, multiline or not. A break at the very end of
//    the text starts one more, empty line. An empty text has one empty line
//    and measures 0 x 0.
//  - Word wrap (when asked for and the field is not sized to its text): a
//    line ends before the first character that would cross the right edge
//    of the area inside the gutters (field width - 4). It ends after the last
//    run of spaces on the line when there is one; those spaces stay on the
//    line but hang past the edge: they count neither for the line's width nor
//    for overflowing. A word longer than a whole line is cut before the
//    character that overflows, keeping at least one character per line.
//    Only the space (U+0020) is a wrap point.
//  - Widths: each character advances by its font's advance in whole pixels,
//    plus letterSpacing, plus the font's kerning with the character before it
//    when both share font and size and kerning is on. Control characters
//    advance nothing; a tab advances as a space. Spaces at the end of a line
//    that ends with a line break or the text do count for its width.
//  - Heights: a line's ascent, descent and leading are the largest among its
//    characters' styles; an empty line takes the style of its line break (the
//    break before it, for the empty last line). Lines stack with no gap but
//    their leading; textHeight is the sum of line heights plus the leading of
//    every line but the last. textWidth is the widest line.
//  - Alignment is per paragraph, from the style of its first character:
//    LEFT at the left gutter; RIGHT against the right gutter; CENTER in the
//    middle of the area inside the gutters, rounded down to a whole pixel so
//    that glyphs stay on the pixel grid; JUSTIFY spreads the free room over
//    the spaces inside every wrapped line and leaves the last line of a
//    paragraph at the left. A line wider than the area starts left of the
//    gutter when aligned right or centre.
class TextLayout {
 public:
  static constexpr double kGutter = 2;

  // Lays out `text`, whose character i has the style of the last run whose
  // `begin` is <= i (runs sorted, the first beginning at 0). `fieldWidth` is
  // the field's width; `autoWidth` sizes the field to its text instead (and
  // turns word wrap off).
  static TextLayout build(const std::u32string& text, std::vector<StyledRun> runs, double fieldWidth,
                          bool wordWrap, bool autoWidth);

  const std::vector<TextLine>& lines() const { return lines_; }
  const std::vector<TextStyle>& styles() const { return styles_; }
  double textWidth() const { return textWidth_; }
  double textHeight() const { return textHeight_; }
  // The width the field gets: the given one, or textWidth + 4 when sized to
  // its text.
  double fieldWidth() const { return fieldWidth_; }

 private:
  class Builder;
  std::vector<TextLine> lines_;
  std::vector<TextStyle> styles_;
  double textWidth_ = 0, textHeight_ = 0, fieldWidth_ = 0;
};

}  // namespace kit

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/text/TextFormat.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextRasterizer.h"

namespace kit {

// How a field sizes itself to its text. The numbers are the platform's own.
// Any mode but NONE makes the height textHeight + 4; without word wrap it
// makes the width textWidth + 4 too, keeping the left edge (LEFT), the
// centre (CENTER) or the right edge (RIGHT) where it was by moving x.
enum class TextFieldAutoSize { CENTER = 0, LEFT = 1, NONE = 2, RIGHT = 3 };

// A display object showing text: UTF-8 text with per-range character formats,
// laid out by TextLayout (line breaking, gutters and alignment are written
// down there) and drawn with TextRasterizer.
//
// Character indexes (length, format ranges, line offsets) count code points.
// Layout is lazy: changes only mark it stale, and it is redone once, the
// next time a size, a line or the pixels are asked for.
class TextField : public DisplayObject {
  KIT_CLASS(TextField)
  TextField();
  ~TextField() override;

  // Setting the text gives every character the default text format.
  std::string text() const;
  void set_text(const std::string& text);
  int length() const { return static_cast<int>(chars_.size()); }

  // The field's box, gutters included. Fixed (100 x 100 at first) unless
  // autoSize says otherwise; sizes below 0, and no numbers, count as 0.
  double width() const;
  void set_width(double w);
  double height() const;
  void set_height(double h);
  // The laid-out text, without gutters.
  double textWidth() const;
  double textHeight() const;
  int numLines() const;

  TextFieldAutoSize autoSize() const { return autoSize_; }
  void set_autoSize(TextFieldAutoSize mode);
  bool wordWrap() const { return wordWrap_; }
  void set_wordWrap(bool on);

  // Kept for callers; they change nothing in layout or drawing. Line breaks
  // in the text are honoured whether or not the field is multiline, and
  // fonts come from the font registry whether or not they are embedded.
  bool multiline = false;
  bool selectable = true;
  bool embedFonts = false;
  double sharpness = 0;

  // The format given to text that is set from now on.
  const TextFormat& defaultTextFormat() const { return defaultFormat_; }
  void set_defaultTextFormat(const TextFormat& format) { defaultFormat_ = format; }

  // Applies the attributes that `format` sets to the characters from
  // beginIndex up to (not including) endIndex; the others stay as they are.
  // No begin index (-1) means the whole text; a begin index alone means that
  // one character. Indexes are clamped to the text, and a range that ends
  // at or before its beginning changes nothing. Alignment belongs to whole
  // paragraphs: it is applied to every paragraph the range touches.
  void setTextFormat(const TextFormat& format, int beginIndex = -1, int endIndex = -1);
  // The attributes shared by every character of the range (same index rules);
  // attributes that differ inside it are unset. An empty range gives the
  // default text format.
  TextFormat getTextFormat(int beginIndex = -1, int endIndex = -1) const;

  // Line queries; an index outside the lines gives "" / -1 / 0.
  std::string getLineText(int lineIndex) const;
  int getLineOffset(int lineIndex) const;
  int getLineLength(int lineIndex) const;

  const TextLayout& layout() const;

  // Draws the glyphs over `target`: `m` maps the field's own coordinates
  // (its x, y, scale and rotation are not applied) to target pixels; `clip`
  // is in target pixels. See TextRasterizer.
  void renderTo(BitmapData& target, const Matrix& m = {}, const ColorTransform* ct = nullptr,
                const Rectangle* clip = nullptr) const;

  // What the display-list renderers (and BitmapData::draw of a display
  // object) show: the field's box, ceil(width) x ceil(height) pixels (at
  // most 4096 each way), with the glyphs drawn at their own size. Redrawn
  // only after a change; null for an empty box.
  std::shared_ptr<BitmapData> displayBitmap() override;

 private:
  struct FormatRun {
    int begin = 0;
    TextFormat format;
  };

  bool sizedToText() const { return autoSize_ != TextFieldAutoSize::NONE; }
  bool widthFromText() const { return sizedToText() && !wordWrap_; }
  // Marks the layout stale; a field that keeps its centre or right edge
  // lays out at once to move x.
  void changed();
  // Makes sure a run starts at `index` (0 < index < length).
  void splitAt(int index);
  void mergeEqualRuns();
  void applyToRange(const TextFormat& format, int begin, int end);
  std::pair<int, int> rangeOf(int beginIndex, int endIndex) const;

  std::u32string chars_;
  std::vector<FormatRun> runs_;  // sorted; the first starts at 0 when there is text
  TextFormat defaultFormat_;
  double width_ = 100, height_ = 100;
  TextFieldAutoSize autoSize_ = TextFieldAutoSize::NONE;
  bool wordWrap_ = false;

  mutable std::optional<TextLayout> layout_;
  mutable uint64_t layoutFonts_ = 0;  // font registry generation the layout used
  mutable uint64_t layoutCount_ = 0;  // layouts made so far

  std::shared_ptr<BitmapData> shown_;
  uint64_t shownLayout_ = 0;  // layoutCount_ when shown_ was drawn
};

}  // namespace kit

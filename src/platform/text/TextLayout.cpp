/*
 * Turns styled text into positioned lines and glyphs. Builder maps each character to a style
 * index, cuts the text into lines, measures them, and then places them, writing straight into the
 * TextLayout it was given. Breaking and measuring come before placing because a field sized to its
 * text learns its width from the widest line, and alignment needs that width. Breaking, measuring
 * and placing take their advances from the same function, so the three agree on where a line ends.
 */
#include "platform/text/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/text/FontRegistry.h"

namespace kit {

// The font is resolved first because the metrics depend on it and on the clamped size. With no
// font the metrics keep their default values.
TextStyle TextStyle::from(const TextFormat& format) {
  TextStyle s;
  s.font = FontRegistry::resolve(format.font.value_or(""));
  // Sizes and spacings that are no numbers would spread NaN through every
  // position; they count as unset.
  auto number = [](const std::optional<double>& v, double unset) {
    // This test has to come before the clamps below, since std::clamp passes NaN through
    // unchanged.
    return v && std::isfinite(*v) ? *v : unset;
  };
  s.size = std::clamp(number(format.size, 12), 1.0, 4096.0);
  // Drops any alpha byte: 0xFF336699 becomes 0x336699.
  s.color = format.color.value_or(0) & 0xFFFFFF;
  s.bold = format.bold.value_or(false);
  s.italic = format.italic.value_or(false);
  s.underline = format.underline.value_or(false);
  s.kerning = format.kerning.value_or(true);
  s.align = format.align.value_or(TextFormatAlign::LEFT);
  s.leading = std::clamp(number(format.leading, 0), -4096.0, 4096.0);
  s.letterSpacing = std::clamp(number(format.letterSpacing, 0), -4096.0, 4096.0);
  if (s.font) s.metrics = s.font->metrics(s.size);
  return s;
}

namespace {

bool isLineBreak(char32_t c) { return c == U'\n' || c == U'\r'; }

}  // namespace

class TextLayout::Builder {
 public:
  Builder(const std::u32string& text, std::vector<StyledRun> runs, TextLayout& out)
      : text_(text), out_(out), n_(static_cast<int>(text.size())) {
    // Characters before the first run's beginning, if there are any, keep style 0.
    styleOf_.assign(text.size(), 0);
    for (size_t r = 0; r < runs.size(); ++r) {
      int from = std::clamp(runs[r].begin, 0, n_);
      // A run ends where the next begins. Clamping to `from` turns a run whose successor begins
      // earlier into an empty one instead of a reversed range.
      int to = r + 1 < runs.size() ? std::clamp(runs[r + 1].begin, from, n_) : n_;
      std::fill(styleOf_.begin() + from, styleOf_.begin() + to, static_cast<int>(r));
      // Styles are stored even for empty runs, so that the run number r stays a valid index into
      // styles_.
      out_.styles_.push_back(std::move(runs[r].style));
    }
    if (out_.styles_.empty()) out_.styles_.emplace_back();  // an empty text still has a style
  }

  void breakLines(double avail, bool wrap) {
    if (n_ == 0) {
      // The default line has zero ascent and descent, which makes an empty text measure 0 x 0.
      // Returning here also keeps addLine from looking up a character that does not exist.
      out_.lines_.push_back(TextLine{});
      return;
    }
    int pb = 0;
    while (true) {
      int pe = pb;
      while (pe < n_ && !isLineBreak(text_[pe])) ++pe;
      int after = pe;
      // Steps over the break, taking "\r\n" as one. In "a\r\nb" the paragraph ends at 1 and the
      // next one starts at 3.
      if (after < n_) after += (text_[after] == U'\r' && after + 1 < n_ && text_[after + 1] == U'\n') ? 2 : 1;
      breakParagraph(pb, pe, after, avail, wrap);
      // Reaching the end without a break means the last paragraph is done; a text ending in a
      // break leaves through the test below instead.
      if (pe >= n_) break;
      pb = after;
      if (pb >= n_) {  // a trailing break opens one empty line
        addLine(n_, n_, n_, false);
        break;
      }
    }
  }

  // Positions lines and glyphs once the field width is known.
  void place(double fieldWidth) {
    double y = kGutter;
    double avail = fieldWidth - 2 * kGutter;
    size_t paragraphStart = 0;
    for (size_t li = 0; li < out_.lines_.size(); ++li) {
      TextLine& line = out_.lines_[li];
      // A line starts a paragraph unless the line before it was wrapped, so wrapped lines keep the
      // alignment of their paragraph's first character.
      if (li == 0 || !out_.lines_[li - 1].wrapped) paragraphStart = li;
      TextFormatAlign align = styleAt(out_.lines_[paragraphStart].begin).align;
      line.y = y;
      y += line.height() + line.leading;
      // Negative when the line is wider than the area, which moves right-aligned and centred lines
      // past the left gutter.
      double room = avail - line.width;
      double extraPerSpace = 0;
      switch (align) {
        case TextFormatAlign::LEFT: line.x = kGutter; break;
        case TextFormatAlign::RIGHT: line.x = kGutter + room; break;
        case TextFormatAlign::CENTER: line.x = kGutter + std::floor(room / 2); break;
        case TextFormatAlign::JUSTIFY:
          line.x = kGutter;
          if (line.wrapped && room > 0) {
            int spaces = innerSpaces(line);
            // With 12 pixels of room and 3 inner spaces, each space grows by 4.
            if (spaces > 0) extraPerSpace = room / spaces;
          }
          break;
      }
      placeGlyphs(line, extraPerSpace);
    }
  }

  void measureTotals() {
    double w = 0, h = 0;
    for (size_t i = 0; i < out_.lines_.size(); ++i) {
      const TextLine& l = out_.lines_[i];
      w = std::max(w, l.width);
      h += l.height() + (i + 1 < out_.lines_.size() ? l.leading : 0);
    }
    out_.textWidth_ = w;
    out_.textHeight_ = h;
  }

 private:
  const TextStyle& styleAt(int i) const {
    if (n_ == 0) return out_.styles_.front();
    // The clamp serves the empty last line, whose begin equals n_: it takes the style of the final
    // character, the line break.
    return out_.styles_[styleOf_[std::clamp(i, 0, n_ - 1)]];
  }

  // Advance of character i, with the kerning against `prev` (-1 for none).
  double advanceAt(int i, int prev) const {
    char32_t c = text_[i];
    const TextStyle& s = styleAt(i);
    // Returning before letterSpacing is added keeps breaks and control characters at exactly zero
    // width.
    if (!s.font || isLineBreak(c) || (c < 0x20 && c != U'\t')) return 0;
    double adv = s.font->advance(c == U'\t' ? U' ' : c, s.size, s.bold) + s.letterSpacing;
    if (prev >= 0 && s.kerning) {
      const TextStyle& p = styleAt(prev);
      if (p.font == s.font && p.size == s.size) adv += s.font->kerning(text_[prev], c, s.size);
    }
    return adv;
  }

  double widthOf(int begin, int end) const {
    double w = 0;
    // The first character gets no kerning, because whatever precedes it is on another line.
    // breakParagraph and placeGlyphs follow the same rule.
    for (int i = begin; i < end; ++i) w += advanceAt(i, i > begin ? i - 1 : -1);
    return w;
  }

  void breakParagraph(int pb, int pe, int after, double avail, bool wrap) {
    if (!wrap) {
      addLine(pb, pe, after, false);
      return;
    }
    int start = pb;
    // The body runs at least once, so an empty paragraph still produces its line.
    do {
      // Unless an overflow is found below, the line takes the rest of the paragraph and skips its
      // break.
      int end = pe, next = after;
      double x = 0;
      int lastBreak = -1;
      for (int i = start; i < pe; ++i) {
        double a = advanceAt(i, i > start ? i - 1 : -1);
        if (text_[i] == U' ') {  // spaces never overflow; the line may end after them
          x += a;
          lastBreak = i + 1;
          continue;
        }
        if (x + a > avail && i > start) {
          // With 10-pixel characters and 35 pixels available, "ab cd" reaches x = 30 after the
          // space; "c" would make 40, so the line ends at 3 and "cd" follows. Without a space on
          // the line the cut falls at i, and i > start guarantees progress.
          end = next = lastBreak > start ? lastBreak : i;
          break;
        }
        x += a;
      }
      // `next` stays below pe only after an overflow; otherwise it is `after`, which is never less
      // than pe, so a paragraph's last line is not marked wrapped.
      addLine(start, end, next, next < pe);
      start = next;
    } while (start < pe);
  }

  void addLine(int begin, int end, int next, bool wrapped) {
    TextLine line;
    line.begin = begin;
    line.end = end;
    line.next = next;
    line.wrapped = wrapped;
    int visibleEnd = end;
    if (wrapped)
      while (visibleEnd > begin && text_[visibleEnd - 1] == U' ') --visibleEnd;
    line.width = widthOf(begin, visibleEnd);
    // An empty line measures with its line break: the one ending it, or for
    // the empty last line the one before it.
    int from = begin, to = end;
    if (begin == end) {
      // For "a\n" the second line begins at 2, the text's length, so it is measured with character
      // 1, the break.
      from = begin < n_ ? begin : n_ - 1;
      to = from + 1;
    }
    for (int i = from; i < to; ++i) {
      const TextStyle& s = styleAt(i);
      line.ascent = std::max(line.ascent, s.metrics.ascent);
      line.descent = std::max(line.descent, s.metrics.descent);
      line.leading = std::max(line.leading, s.leading);
    }
    out_.lines_.push_back(std::move(line));
  }

  int innerSpaces(const TextLine& line) const {
    int visibleEnd = line.end;
    while (visibleEnd > line.begin && text_[visibleEnd - 1] == U' ') --visibleEnd;
    int count = 0;
    // Hanging spaces are left out, so the justified room goes to the gaps between visible words.
    for (int i = line.begin; i < visibleEnd; ++i) count += text_[i] == U' ';
    return count;
  }

  void placeGlyphs(TextLine& line, double extraPerSpace) {
    double pen = line.x;
    for (int i = line.begin; i < line.end; ++i) {
      double adv = advanceAt(i, i > line.begin ? i - 1 : -1);
      double kern = 0;
      if (i > line.begin) {
        // The kerning is part of the gap before the character.
        double plain = advanceAt(i, -1);
        // The difference between the kerned and plain advance is the kerning alone. It moves the
        // pen before the glyph, while the stored advance stays free of it.
        kern = adv - plain;
        adv = plain;
      }
      pen += kern;
      line.glyphs.push_back(PlacedGlyph{text_[i], i, styleOf_[i], pen, adv});
      // The justification extra moves the following glyphs and is not part of the stored advance.
      pen += adv + (text_[i] == U' ' ? extraPerSpace : 0);
    }
  }

  const std::u32string& text_;
  TextLayout& out_;
  int n_;
  std::vector<int> styleOf_;
};

TextLayout TextLayout::build(const std::u32string& text, std::vector<StyledRun> runs, double fieldWidth,
                             bool wordWrap, bool autoWidth) {
  TextLayout layout;
  Builder b(text, std::move(runs), layout);
  // Wrapping is off for automatic width, as there is no fixed edge to wrap against.
  b.breakLines(fieldWidth - 2 * kGutter, wordWrap && !autoWidth);
  b.measureTotals();
  layout.fieldWidth_ = autoWidth ? layout.textWidth_ + 2 * kGutter : fieldWidth;
  b.place(layout.fieldWidth_);
  return layout;
}

}  // namespace kit

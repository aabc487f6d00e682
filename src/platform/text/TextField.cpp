/*
 * Stores the text as code points beside a sorted list of format runs, and lays it out only when
 * something asks. Edits to text, size or formats end in changed(), which drops the layout;
 * layout() builds it again when next needed, or when the set of fonts has changed. Measurements,
 * line queries and drawing read that one layout, and displayBitmap() uses its build counter to
 * tell whether the last bitmap is still current.
 */
#include "platform/text/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Utf8.h"
#include "platform/gfx/BitmapData.h"
#include "platform/text/FontRegistry.h"

namespace kit {

KIT_BIND(TextField, DisplayObject, "kit.text.TextField") {
  b.property("text", &TextField::text, &TextField::set_text);
  b.property("width", &TextField::width, &TextField::set_width);
  b.property("height", &TextField::height, &TextField::set_height);
  b.property("autoSize", &TextField::autoSize, &TextField::set_autoSize);
  b.property("wordWrap", &TextField::wordWrap, &TextField::set_wordWrap);
  b.readOnly("length", &TextField::length);
  b.readOnly("textWidth", &TextField::textWidth);
  b.readOnly("textHeight", &TextField::textHeight);
  b.readOnly("numLines", &TextField::numLines);
  b.field("multiline", &TextField::multiline);
  b.field("selectable", &TextField::selectable);
  b.field("embedFonts", &TextField::embedFonts);
  b.field("sharpness", &TextField::sharpness);
}

namespace {
constexpr double kMaxDisplaySize = 4096;
bool isBreak(char32_t c) { return c == U'\n' || c == U'\r'; }
}  // namespace

TextField::TextField() = default;
TextField::~TextField() = default;

std::string TextField::text() const { return utf8Encode(chars_); }

void TextField::set_text(const std::string& text) {
  chars_ = utf8Decode(text);
  runs_.clear();
  // A non-empty text has a run starting at 0, which splitAt() relies on to find a holder for an
  // index; an empty text has no runs.
  if (!chars_.empty()) runs_.push_back(FormatRun{0, defaultFormat_});
  changed();
}

double TextField::width() const { return widthFromText() ? layout().fieldWidth() : width_; }

void TextField::set_width(double w) {
  width_ = std::isfinite(w) ? std::max(0.0, w) : 0.0;
  changed();
}

double TextField::height() const {
  return sizedToText() ? layout().textHeight() + 2 * TextLayout::kGutter : height_;
}

void TextField::set_height(double h) {
  height_ = std::isfinite(h) ? std::max(0.0, h) : 0.0;
  changed();
}

double TextField::textWidth() const { return layout().textWidth(); }
double TextField::textHeight() const { return layout().textHeight(); }
int TextField::numLines() const { return static_cast<int>(layout().lines().size()); }

void TextField::set_autoSize(TextFieldAutoSize mode) {
  autoSize_ = mode;
  changed();
}

void TextField::set_wordWrap(bool on) {
  wordWrap_ = on;
  changed();
}

void TextField::changed() {
  // The width this field showed before the change, to keep its anchor.
  double before = layout_ ? layout_->fieldWidth() : width_;
  layout_.reset();
  if (widthFromText() && autoSize_ != TextFieldAutoSize::LEFT) {
    double grow = layout().fieldWidth() - before;
    // Growing from 100 to 140 moves x left by 40 with RIGHT, which holds the right edge still, and
    // by 20 otherwise, which holds the centre still.
    x -= autoSize_ == TextFieldAutoSize::RIGHT ? grow : grow / 2;
  }
}

const TextLayout& TextField::layout() const {
  // Read before the build: a font registered while the text is being laid out moves the counter
  // past this value, so the next call builds again.
  uint64_t fonts = FontRegistry::generation();
  if (!layout_ || layoutFonts_ != fonts) {
    std::vector<StyledRun> styled;
    styled.reserve(runs_.size());
    for (const FormatRun& run : runs_) styled.push_back(StyledRun{run.begin, TextStyle::from(run.format)});
    // An empty text still measures its (empty) line with the default format.
    if (styled.empty()) styled.push_back(StyledRun{0, TextStyle::from(defaultFormat_)});
    layout_ = TextLayout::build(chars_, std::move(styled), width_, wordWrap_, widthFromText());
    layoutFonts_ = fonts;
    ++layoutCount_;
  }
  return *layout_;
}

// A negative beginIndex means the whole text, a negative endIndex just the character at
// beginIndex. With five characters, (3, -1) gives 3 to 4 and (7, -1) gives 5 to 5, which callers
// treat as empty.
std::pair<int, int> TextField::rangeOf(int beginIndex, int endIndex) const {
  int n = length();
  int begin = 0, end = n;
  if (beginIndex >= 0) {
    begin = beginIndex;
    end = endIndex < 0 ? beginIndex + 1 : endIndex;
  }
  return {std::clamp(begin, 0, n), std::clamp(end, 0, n)};
}

// Makes a run start at index without changing any character's format: with runs at 0 and 5, index
// 7 adds a run at 7 that copies the format of the one at 5.
void TextField::splitAt(int index) {
  if (index <= 0 || index >= length()) return;
  auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                             [](int i, const FormatRun& r) { return i < r.begin; });
  // `it` follows the run holding `index`.
  auto holder = std::prev(it);
  if (holder->begin == index) return;
  runs_.insert(it, FormatRun{index, holder->format});
}

void TextField::mergeEqualRuns() {
  std::vector<FormatRun> merged;
  for (FormatRun& r : runs_)
    if (merged.empty() || !(merged.back().format == r.format)) merged.push_back(std::move(r));
  runs_ = std::move(merged);
}

void TextField::applyToRange(const TextFormat& format, int begin, int end) {
  if (end <= begin) return;
  // After both splits no run straddles either end, so where a run begins decides for the whole of
  // it.
  splitAt(begin);
  splitAt(end);
  for (FormatRun& r : runs_)
    if (r.begin >= begin && r.begin < end) r.format.merge(format);
}

void TextField::setTextFormat(const TextFormat& format, int beginIndex, int endIndex) {
  auto [begin, end] = rangeOf(beginIndex, endIndex);
  if (end <= begin) return;
  TextFormat characters = format;
  characters.align.reset();
  applyToRange(characters, begin, end);
  if (format.align) {
    int n = length();
    // Alignment belongs to whole paragraphs, so the range is widened to the breaks around it: in
    // "ab\ncd\nef", 4 to 5 becomes 3 to 6, closing break included. Starting from end - 1 keeps a
    // range that ends with a break out of the next paragraph.
    int pb = begin, pe = end - 1;
    while (pb > 0 && !isBreak(chars_[pb - 1])) --pb;
    while (pe < n && !isBreak(chars_[pe])) ++pe;
    applyToRange(TextFormat{.align = format.align}, pb, std::min(n, pe + 1));
  }
  mergeEqualRuns();
  changed();
}

TextFormat TextField::getTextFormat(int beginIndex, int endIndex) const {
  auto [begin, end] = rangeOf(beginIndex, endIndex);
  if (end <= begin) return defaultFormat_;
  std::optional<TextFormat> common;
  for (size_t i = 0; i < runs_.size(); ++i) {
    // Runs store no end: each one stops where the next begins, and the last at the end of the
    // text.
    int runEnd = i + 1 < runs_.size() ? runs_[i + 1].begin : length();
    if (runEnd <= begin || runs_[i].begin >= end) continue;
    if (!common)
      common = runs_[i].format;
    else
      common->keepCommon(runs_[i].format);
  }
  return common.value_or(defaultFormat_);
}

std::string TextField::getLineText(int lineIndex) const {
  const auto& lines = layout().lines();
  if (lineIndex < 0 || lineIndex >= static_cast<int>(lines.size())) return "";
  const TextLine& l = lines[lineIndex];
  // Cut at the line's end rather than at next, so this can be shorter than getLineLength()
  // reports.
  return utf8Encode(std::u32string_view(chars_).substr(l.begin, l.end - l.begin));
}

int TextField::getLineOffset(int lineIndex) const {
  const auto& lines = layout().lines();
  if (lineIndex < 0 || lineIndex >= static_cast<int>(lines.size())) return -1;
  return lines[lineIndex].begin;
}

int TextField::getLineLength(int lineIndex) const {
  const auto& lines = layout().lines();
  if (lineIndex < 0 || lineIndex >= static_cast<int>(lines.size())) return 0;
  return lines[lineIndex].next - lines[lineIndex].begin;  // the line break included
}

void TextField::renderTo(BitmapData& target, const Matrix& m, const ColorTransform* ct, const Rectangle* clip) const {
  TextRasterizer::draw(layout(), width(), height(), target, m, ct, clip);
}

std::shared_ptr<BitmapData> TextField::displayBitmap() {
  // Brings layoutCount_ up to date before it is compared below. With a fixed size, width() and
  // height() never touch the layout, and a changed text would still match the old bitmap.
  layout();
  // A box larger than any window is cut to what a texture can hold.
  int w = static_cast<int>(std::min(std::ceil(width()), kMaxDisplaySize));
  int h = static_cast<int>(std::min(std::ceil(height()), kMaxDisplaySize));
  if (w <= 0 || h <= 0) return nullptr;
  if (shown_ && shownLayout_ == layoutCount_ && shown_->width() == w && shown_->height() == h) return shown_;
  // At an unchanged size the same bitmap is cleared and redrawn, so whoever holds it from an
  // earlier call sees the new pixels.
  if (shown_ && shown_->width() == w && shown_->height() == h)
    shown_->fillRect(shown_->rect(), 0);
  else
    shown_ = std::make_shared<BitmapData>(w, h, true, 0);
  renderTo(*shown_);
  shownLayout_ = layoutCount_;
  return shown_;
}

}  // namespace kit

/*
 * Renders a string into a sprite's own bitmap through an off-screen text field. The style setters
 * write into _defaultFormat or the border members, pass the format on to the field and set _regen;
 * drawing, size reads and hitbox updates then reach regenGraphic, which measures the field, makes
 * or clears the picture, draws the border copies and finally the text. The two passes share the
 * field, _formatAdjusted and _matrix, so their order matters: the border pass leaves the field in
 * border colours and the matrix where the text belongs. Once destroy has dropped the field,
 * rebuilding does nothing.
 */
#include "pxe/text/PxText.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/BitmapData.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextField.h"
#include "pxe/PxG.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/system/PxAssets.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/text/PxTextAlign.h"
#include "pxe/util/PxDestroyUtil.h"

namespace pxe {

namespace {
// Pictures larger than this either way are cut to it: a size that is no
// usable number, or a huge one, must not reach an integer conversion or a
// bitmap allocation.
constexpr double kMaxPictureSide = 8192;

// Written as !(value > 0) so that NaN, for which the comparison is false, gives 0 along with zero
// and negative sizes. Fractions are cut: 10.7 gives 10, and 9000 gives 8192.
int pictureSide(double value) {
  if (!(value > 0)) return 0;
  return static_cast<int>(std::min(value, kMaxPictureSide));
}

// Passes of border copies: truncate(quality x size), at least one. Capped so
// that a wild size cannot overflow the count.
int borderPasses(double quality, double size) {
  // Quality 1 and size 3 make 3 passes; quality 0.5 makes trunc(1.5) = 1. The negated test also
  // sends NaN to 1, so the caller can divide by the result.
  double passes = std::trunc(quality * size);
  if (!(passes >= 1)) return 1;
  return static_cast<int>(std::min(passes, 65536.0));
}
}  // namespace

KIT_BIND(PxText, PxSprite, "pxe.text.PxText") {
  b.property("text", &PxText::text, &PxText::set_text);
  b.property("size", &PxText::size, &PxText::set_size);
  b.custom(
      "font", [](const PxText& t) { return kit::Value(t.font()); },
      [](PxText& t, const kit::Value& v) {
        t.set_font(v.isNull() ? std::nullopt : std::optional<std::string>(v.asString()));
      });
  b.property("systemFont", &PxText::systemFont, &PxText::set_systemFont);
  b.property("alignment", &PxText::alignment, &PxText::set_alignment);
  b.property("fieldWidth", &PxText::fieldWidth, &PxText::set_fieldWidth);
  b.property("autoSize", &PxText::autoSize, &PxText::set_autoSize);
  b.property("wordWrap", &PxText::wordWrap, &PxText::set_wordWrap);
  b.property("borderStyle", &PxText::borderStyle, &PxText::set_borderStyle);
  b.property("borderColor", &PxText::borderColor, &PxText::set_borderColor);
  b.property("borderSize", &PxText::borderSize, &PxText::set_borderSize);
  b.property("borderQuality", &PxText::borderQuality, &PxText::set_borderQuality);
  b.field("textField", &PxText::textField);
  b.field("shadowOffset", &PxText::shadowOffset);
  b.method("setFormat", [](PxText& t, const std::vector<kit::Value>& a) {
    auto arg = [&](size_t i) -> const kit::Value& {
      static const kit::Value none;
      return i < a.size() ? a[i] : none;
    };
    auto optString = [&](size_t i) {
      return arg(i).isNull() ? std::nullopt : std::optional<std::string>(arg(i).asString());
    };
    t.setFormat(optString(0), arg(1).isNull() ? 8 : static_cast<int>(arg(1).asInt()),
                arg(2).isNull() ? 0xFFFFFFFF : static_cast<uint32_t>(arg(2).asInt()), optString(3),
                arg(4).isNull() ? std::nullopt
                                : std::optional<PxTextBorderStyle>(static_cast<PxTextBorderStyle>(arg(4).asInt())),
                static_cast<uint32_t>(arg(5).asInt()), arg(6).isNull() || arg(6).asBool());
    return kit::Value(std::static_pointer_cast<kit::Object>(t.shared_from_this()));
  });
}

PxText::PxText(double x, double y, double fieldWidth, std::optional<std::string> text, int size,
               bool useEmbeddedFont)
    : PxSprite(x, y) {
  std::string shown = text.value_or("");
  set_text(shown);  // no field yet: only kept
  if (shown.empty()) shown = " ";

  textField = std::make_shared<kit::TextField>();
  textField->selectable = false;
  textField->multiline = true;
  textField->set_wordWrap(true);

  _defaultFormat = kit::TextFormat{};
  _defaultFormat.size = size;
  _defaultFormat.color = 0xFFFFFF;
  PxAssets::registerFonts();
  // Turns embedFonts on whatever the caller asked for, which is why useEmbeddedFont is applied to
  // the field further down, after this call.
  set_font(PxAssets::FONT_DEFAULT);
  _formatAdjusted = kit::TextFormat{};
  textField->set_defaultTextFormat(_defaultFormat);
  textField->set_text(shown);
  set_fieldWidth(fieldWidth);
  textField->embedFonts = useEmbeddedFont;
  textField->sharpness = 100;
  textField->set_height(10);

  set_allowCollisions(PX_NONE);
  set_moves(false);
  // The shadow offset is still null during this first redraw. That works because the border style
  // starts as NONE, so applyBorderStyle returns before it reads the offset.
  drawFrame();
  shadowOffset = PxPoint::get(1, 1);
}

PxText::~PxText() = default;

// ---- style ------------------------------------------------------------------------

void PxText::applyDefaultFormat() {
  if (!textField) return;
  textField->set_defaultTextFormat(_defaultFormat);
  textField->setTextFormat(_defaultFormat);
}

PxText& PxText::setFormat(std::optional<std::string> font, int size, uint32_t color,
                          std::optional<std::string> alignment, std::optional<PxTextBorderStyle> borderStyle,
                          uint32_t borderColor, bool useEmbeddedFont) {
  if (useEmbeddedFont)
    set_font(std::move(font));
  else if (font)
    set_systemFont(*font);
  set_size(size);
  set_color(color);
  if (alignment) set_alignment(*alignment);
  set_borderStyle(borderStyle.value_or(PxTextBorderStyle::NONE));
  set_borderColor(borderColor);
  set_borderSize(1);
  set_borderQuality(1);
  applyDefaultFormat();
  _regen = true;
  return *this;
}

std::string PxText::set_text(std::string value) {
  text_ = value;
  if (textField) {
    // Staleness is judged by what the field shows, not by text_. After construction with no text
    // the field holds one space, so setting "" still changes it and marks the picture.
    std::string before = textField->text();
    textField->set_text(value);
    if (textField->text() != before) _regen = true;
  }
  return value;
}

int PxText::size() const { return static_cast<int>(_defaultFormat.size.value_or(0)); }

int PxText::set_size(int value) {
  _defaultFormat.size = value;
  applyDefaultFormat();
  _regen = true;
  return value;
}

std::string PxText::set_font(std::optional<std::string> value) {
  if (textField) textField->embedFonts = true;
  std::string name = PxAssets::FONT_DEFAULT;
  if (value) {
    name = *value;
    // A font asset id stands for the family it is registered under.
    if (kit::FontRegistry::exists(name))
      if (auto f = kit::FontRegistry::getFont(name)) name = f->fontName();
  }
  _defaultFormat.font = name;
  applyDefaultFormat();
  _regen = true;
  _font = name;
  return _font;
}

std::string PxText::systemFont() const { return _defaultFormat.font.value_or(""); }

std::string PxText::set_systemFont(std::string value) {
  if (textField) textField->embedFonts = false;
  _defaultFormat.font = value;
  applyDefaultFormat();
  _regen = true;
  return value;
}

std::string PxText::alignment() const { return PxTextAlign::fromPlatform(_defaultFormat.align); }

std::string PxText::set_alignment(std::string value) {
  _defaultFormat.align = PxTextAlign::toPlatform(value);
  applyDefaultFormat();
  _regen = true;
  return value;
}

double PxText::get_fieldWidth() const { return textField ? textField->width() : 0; }

double PxText::set_fieldWidth(double value) {
  if (!textField) return value;
  // Auto size and word wrap are switched as a pair: 0 or less gives an unwrapped field that sizes
  // itself, while 100 gives a wrapping field with a fixed width of 100.
  if (value <= 0) {
    set_wordWrap(false);
    set_autoSize(true);
  } else {
    set_autoSize(false);
    set_wordWrap(true);
    textField->set_width(value);
  }
  _regen = true;
  return value;
}

bool PxText::autoSize() const { return textField && textField->autoSize() != kit::TextFieldAutoSize::NONE; }

bool PxText::set_autoSize(bool on) {
  if (textField) {
    textField->set_autoSize(on ? kit::TextFieldAutoSize::LEFT : kit::TextFieldAutoSize::NONE);
    _regen = true;
  }
  return on;
}

bool PxText::wordWrap() const { return textField && textField->wordWrap(); }

bool PxText::set_wordWrap(bool on) {
  if (textField && textField->wordWrap() != on) {
    textField->set_wordWrap(on);
    _regen = true;
  }
  return on;
}

PxTextBorderStyle PxText::set_borderStyle(PxTextBorderStyle style) {
  if (style != borderStyle_) _regen = true;
  borderStyle_ = style;
  return style;
}

uint32_t PxText::set_borderColor(uint32_t value) {
  // With style NONE the colour shows nowhere, so nothing needs redrawing; a later change of style
  // marks the picture stale by itself.
  if (borderColor_ != value && borderStyle_ != PxTextBorderStyle::NONE) _regen = true;
  borderColor_ = value;
  // The top byte is the alpha: 0x80FF0000 gives 0x80, below 0xFF, and takes the layer route. A
  // colour written without that byte, such as 0xFF0000, has alpha 0, and its border is faded out
  // completely.
  _hasBorderAlpha = (value >> 24) < 0xFF;
  return value;
}

double PxText::set_borderSize(double value) {
  if (value != borderSize_ && borderStyle_ != PxTextBorderStyle::NONE) _regen = true;
  borderSize_ = value;
  return value;
}

double PxText::set_borderQuality(double value) {
  value = std::clamp(value, 0.0, 1.0);
  if (value != borderQuality_ && borderStyle_ != PxTextBorderStyle::NONE) _regen = true;
  borderQuality_ = value;
  return value;
}

uint32_t PxText::set_color(uint32_t value) {
  // Only the low 24 bits reach the format, so 0xFFFF0000 and 0x00FF0000 count as the same colour,
  // and setting one after the other changes nothing.
  uint32_t rgb = value & 0xFFFFFF;
  if (_defaultFormat.color == rgb) return value;
  _defaultFormat.color = rgb;
  // The sprite keeps the colour for whoever reads it; the text's own
  // updateColorTransform makes sure it tints nothing.
  PxSprite::set_color(value);
  applyDefaultFormat();
  _regen = true;
  return value;
}

// ---- picture ----------------------------------------------------------------------

void PxText::draw() {
  regenGraphic();
  PxSprite::draw();
}

// A size read must see the current text, so reading rebuilds a stale picture.
double PxText::get_width() const {
  const_cast<PxText*>(this)->regenGraphic();
  return PxSprite::get_width();
}

double PxText::get_height() const {
  const_cast<PxText*>(this)->regenGraphic();
  return PxSprite::get_height();
}

void PxText::updateHitbox() {
  regenGraphic();
  PxSprite::updateHitbox();
}

void PxText::calcFrame(bool evenInTileMode) {
  if (!textField) return;
  if (PxG::renderTile && !evenInTileMode) return;
  regenGraphic();
  PxSprite::calcFrame(evenInTileMode);
}

void PxText::drawFrame(bool force) {
  _regen = _regen || force;
  PxSprite::drawFrame(_regen);
}

void PxText::updateColorTransform() {
  colorTransform.alphaMultiplier = alpha();
  useColorTransform = alpha() != 1;
  invalidateFramePixels();
}

std::shared_ptr<PxGraphic> PxText::set_graphic(std::shared_ptr<PxGraphic> value) {
  auto old = graphic();
  auto result = PxSprite::set_graphic(std::move(value));
  // Every picture has a key of its own: the previous one leaves the cache as
  // soon as nothing else uses it.
  if (old && old != result && PxG::bitmap) PxG::bitmap->removeIfNoUse(old);
  return result;
}

std::shared_ptr<PxFramesCollection> PxText::set_frames(std::shared_ptr<PxFramesCollection> value) {
  auto result = PxSprite::set_frames(std::move(value));
  // Newly assigned frames count as the finished picture, so a pending rebuild is cancelled and
  // does not replace them. The next change that marks the text stale brings the rendered text
  // back.
  _regen = false;
  return result;
}

void PxText::measure(double& width, double& height) const {
  double oldHeight = graphic() ? graphic()->height : 4;
  width = textField->width();
  double textHeight = textField->textHeight();
  // An empty text measures 0 high: it keeps the last picture's height.
  height = textHeight == 0 ? oldHeight : textHeight + 4;
}

void PxText::preparePicture(double width, double height) {
  double oldWidth = graphic() ? graphic()->width : 0;
  double oldHeight = graphic() ? graphic()->height : 4;
  // Compared unrounded: a fractional size makes a new picture every time.
  if (width != oldWidth || height != oldHeight) {
    std::string key = PxG::bitmap ? PxG::bitmap->getUniqueKey("text") : std::string("text");
    // An oversized text also comes this way on each rebuild: a width of 9000 is cut to a picture
    // 8192 wide, and the two never match.
    makeGraphic(pictureSide(width), pictureSide(height), 0x00000000, false, key);
    // The clone is taken while the new picture is still empty, which gives a transparent layer of
    // exactly its size.
    if (_hasBorderAlpha && graphic() && graphic()->bitmap()) _borderPixels = graphic()->bitmap()->clone();
    textField->set_height(1.2 * height_);
    return;
  }
  if (graphic() && graphic()->bitmap()) graphic()->bitmap()->fillRect(_flashRect, 0x00000000);
  if (_hasBorderAlpha) {
    // A layer left from a picture of another size would cut the border off.
    if (!_borderPixels || _borderPixels->width() != frameWidth || _borderPixels->height() != frameHeight)
      _borderPixels = std::make_shared<kit::BitmapData>(frameWidth, frameHeight, true, 0x00000000);
    else
      _borderPixels->fillRect(_flashRect, 0x00000000);
  }
}

void PxText::regenGraphic() {
  if (!textField || !_regen) return;
  double width = 0, height = 0;
  measure(width, height);
  preparePicture(width, height);

  auto bitmap = graphic() ? graphic()->bitmap() : nullptr;
  if (bitmap && textField->length() > 0) {
    // This copy includes the alignment; applyFormats leaves align untouched in both passes.
    copyTextFormat(_defaultFormat, _formatAdjusted);
    _matrix.identity();
    applyBorderStyle();
    if (_hasBorderAlpha && _borderPixels) {
      if (!_borderColorTransform) _borderColorTransform = kit::ColorTransform{};
      // The copies were drawn in opaque colour and overlap one another, so the layer is faded once
      // as a whole: alpha 0x80 gives 128 / 255, about 0.5. Fading each copy instead would make the
      // overlaps more opaque than the rest.
      _borderColorTransform->alphaMultiplier = (borderColor_ >> 24) / 255.0;
      _borderPixels->colorTransform(_borderPixels->rect(), *_borderColorTransform);
      bitmap->draw(*_borderPixels);
    }
    // Puts the text colours back after the border pass, which leaves the field in border colours,
    // and applies the range formats when there is no border.
    applyFormats(_formatAdjusted, false);
    drawTextFieldTo(*bitmap);
  }
  // Cleared before set_frame, so that if the frame change comes back to regenGraphic it finds
  // nothing to do instead of recursing.
  _regen = false;
  set_frame(frame());
}

void PxText::drawTextFieldTo(kit::BitmapData& bitmap) { textField->renderTo(bitmap, _matrix); }

void PxText::drawBorderCopy() {
  if (_hasBorderAlpha) {
    if (_borderPixels) drawTextFieldTo(*_borderPixels);
  } else if (graphic() && graphic()->bitmap()) {
    drawTextFieldTo(*graphic()->bitmap());
  }
}

void PxText::applyBorderStyle() {
  if (borderStyle_ == PxTextBorderStyle::NONE) return;
  int passes = borderPasses(borderQuality_, borderSize_);
  // The distance is covered in equal steps: size 3 at quality 1 steps by 1, while at quality 0.5
  // it makes a single step of 3.
  double delta = borderSize_ / passes;
  applyFormats(_formatAdjusted, true);
  auto copyAt = [this](double dx, double dy) {
    // The moves add up, since the matrix is not reset between copies. Each style therefore has to
    // finish with a move that leaves it where the text goes.
    _matrix.translate(dx, dy);
    drawBorderCopy();
  };
  switch (borderStyle_) {
    case PxTextBorderStyle::SHADOW:
      for (int i = 0; i < passes; ++i) copyAt(delta, delta);
      // After size 3 the matrix stands at (3, 3); the default offset of (1, 1) takes it back to
      // the origin. An offset of (2, 0) would leave the text at (-3, 3).
      _matrix.translate(-shadowOffset->x() * borderSize_, -shadowOffset->y() * borderSize_);
      break;
    case PxTextBorderStyle::OUTLINE: {
      // Around the text clockwise from the top left, then back to the origin.
      double c = delta;
      // c is the distance of this ring and grows by delta: size 2 at quality 1 draws rings at 1
      // and 2. The eighth copy lands at (-c, 0), and the last move brings the matrix back to the
      // origin for the next ring.
      for (int i = 0; i < passes; ++i, c += delta) {
        copyAt(-c, -c);
        copyAt(c, 0);
        copyAt(c, 0);
        copyAt(0, c);
        copyAt(0, c);
        copyAt(-c, 0);
        copyAt(-c, 0);
        copyAt(0, -c);
        _matrix.translate(c, 0);
      }
      break;
    }
    case PxTextBorderStyle::OUTLINE_FAST: {
      double c = delta;
      // Each pass visits the corners (-c, -c), (c, -c), (c, c) and (-c, c), then returns to the
      // origin: four copies instead of eight.
      for (int i = 0; i < passes; ++i, c += delta) {
        copyAt(-c, -c);
        copyAt(2 * c, 0);
        copyAt(0, 2 * c);
        copyAt(-2 * c, 0);
        _matrix.translate(c, -c);
      }
      break;
    }
    case PxTextBorderStyle::NONE:
      break;
  }
}

void PxText::applyFormats(kit::TextFormat& format, bool withBorderColor) {
  if (!textField) return;
  // Starts from the default format each time, as the format may still hold what the last range of
  // the previous pass left in it.
  copyTextFormat(_defaultFormat, format, false);
  format.color = withBorderColor ? std::optional<uint32_t>(borderColor_ & 0xFFFFFF) : _defaultFormat.color;
  textField->setTextFormat(format);
  int length = textField->length();
  for (const auto& range : _formatRanges) {
    if (!range) continue;
    // Ranges are taken in order: one that starts past the text ends them all.
    if (range->range.start > length - 1) break;
    if (!range->format) continue;
    copyTextFormat(range->format->format, format, false);
    format.color = withBorderColor ? std::optional<uint32_t>(range->format->borderColor & 0xFFFFFF)
                                   : range->format->format.color;
    // The end is clipped to the text: with 5 characters, a range from 3 to 10 covers 3 to 5.
    textField->setTextFormat(format, range->range.start, std::min(range->range.end, length));
  }
}

void PxText::copyTextFormat(const kit::TextFormat& from, kit::TextFormat& to, bool withAlignment) {
  to.font = from.font;
  to.bold = from.bold;
  to.italic = from.italic;
  to.size = from.size;
  to.color = from.color;
  to.leading = from.leading;
  if (withAlignment) to.align = from.align;
}

// ---- lifecycle ----------------------------------------------------------------------

void PxText::destroy() {
  // Dropped first: overrides that the base class may still call during its own destroy then find
  // no field and rebuild nothing.
  textField = nullptr;
  _font.clear();
  _defaultFormat = kit::TextFormat{};
  _formatAdjusted = kit::TextFormat{};
  if (_borderPixels) _borderPixels->dispose();
  _borderPixels = nullptr;
  shadowOffset = PxDestroyUtil::put(shadowOffset);
  PxSprite::destroy();
}

}  // namespace pxe

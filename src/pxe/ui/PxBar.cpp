/*
 * Keeps a number within a range and redraws a bar from it. A value set directly, by setRange or by
 * update reading the parent's variable goes through set_value, which clamps it, runs the callbacks
 * and then redraws. updateFilledBar turns the value into a rectangle of whole steps; blit mode
 * copies that piece into the bar's own pixels at once, while tile mode keeps it as _frontFrame for
 * draw to put over the sprite. The create methods supply the images for both.
 */
#include "pxe/ui/PxBar.h"

#include <cmath>
#include <stdexcept>

#include "platform/gfx/BitmapData.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxImageFrame.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/util/LabelValuePair.h"
#include "pxe/util/PxColor.h"
#include "pxe/util/PxGradient.h"
#include "pxe/util/PxStringUtil.h"

namespace pxe {

// Writing value by name runs set_value and so redraws, but min, max and range are plain fields: a
// write there leaves pct and pxPerPercent as they were until setRange.
KIT_BIND(PxBar, PxSprite, "pxe.ui.PxBar") {
  b.field("fixedPosition", &PxBar::fixedPosition);
  b.field("pxPerPercent", &PxBar::pxPerPercent);
  b.field("positionOffset", &PxBar::positionOffset);
  b.field("killOnEmpty", &PxBar::killOnEmpty);
  b.property("value", &PxBar::value, &PxBar::set_value);
  b.readOnly("percent", &PxBar::percent);
  b.field("min", &PxBar::min);
  b.field("max", &PxBar::max);
  b.field("range", &PxBar::range);
  b.field("pct", &PxBar::pct);
  b.property("numDivisions", &PxBar::numDivisions, &PxBar::set_numDivisions);
  b.field("parentVariable", &PxBar::parentVariable);
  b.field("barWidth", &PxBar::barWidth);
  b.field("barHeight", &PxBar::barHeight);
  b.property("fillDirection", &PxBar::fillDirection, &PxBar::set_fillDirection);
  b.property("frontFrames", &PxBar::frontFrames, &PxBar::set_frontFrames);
  b.method("setRange", &PxBar::setRange);
  // Arguments left out become null values; only the border then gets a default here, opaque white.
  // Returning the bar through shared_from_this needs a shared_ptr that already owns it.
  b.method("createFilledBar", [](PxBar& bar, const std::vector<kit::Value>& a) {
    auto arg = [&](size_t i) { return i < a.size() ? a[i] : kit::Value(); };
    bar.createFilledBar(uint32_t(arg(0).asInt()), uint32_t(arg(1).asInt()), arg(2).asBool(),
                        arg(3).isNull() ? 0xFFFFFFFF : uint32_t(arg(3).asInt()));
    return kit::Value(std::static_pointer_cast<kit::Object>(bar.shared_from_this()));
  });
}

namespace {

std::string hex(uint32_t color) { return PxColor(color).toHexString(); }

// The border colour enters the key only when a border is drawn, so borderless bars that differ in
// that unused colour still share an image.
std::string borderKey(bool showBorder, uint32_t border) {
  return showBorder ? ",border: " + hex(border) : std::string();
}

std::shared_ptr<kit::BitmapData> coloredImage(int w, int h, uint32_t color, bool showBorder, uint32_t border) {
  auto image = std::make_shared<kit::BitmapData>(w, h, true, showBorder ? border : color);
  // The image starts out wholly in the border colour and the fill leaves its outer pixel showing:
  // 100 by 10 gets an inner 98 by 8.
  if (showBorder) image->fillRect({1, 1, double(w - 2), double(h - 2)}, color);
  return image;
}

std::shared_ptr<kit::BitmapData> gradientImage(int w, int h, const std::vector<uint32_t>& colors, int chunkSize,
                                               int rotation, bool showBorder, uint32_t border) {
  // Clamped before the cast, as a negative int would become a huge unsigned number. The sizes
  // below are held at 0 for the same reason: a bordered bar 1 pixel wide would otherwise ask for
  // -1.
  const uint32_t chunk = uint32_t(std::max(chunkSize, 1));
  if (!showBorder) return PxGradient::createGradientBitmapData(uint32_t(std::max(w, 0)), uint32_t(std::max(h, 0)),
                                                               colors, chunk, rotation);
  auto image = std::make_shared<kit::BitmapData>(w, h, true, border);
  return PxGradient::overlayGradientOnBitmapData(image, uint32_t(std::max(w - 2, 0)), uint32_t(std::max(h - 2, 0)),
                                                 colors, 1, 1, chunk, rotation);
}

}  // namespace

PxBar::PxBar(double x, double y, PxBarFillDirection direction, int width, int height,
             const std::shared_ptr<kit::Object>& parentRef, const std::string& variable, double min, double max,
             bool showBorder)
    : PxSprite(x, y) {
  barWidth = width;
  barHeight = height;
  if (PxG::renderBlit)
    makeGraphic(width, height, 0x00000000, true);
  else
    _filledPxRect = PxRect::get(0, 0, 0, 0);
  if (parentRef) {
    parent = parentRef;
    parentVariable = variable;
  }
  // The direction comes first because setRange needs to know which side is the bar's length.
  // setRange comes last, so its redraw works on the finished images; the callbacks are still
  // unset, so starting at the minimum calls nothing.
  set_fillDirection(direction);
  createColoredEmptyBar(0xFF005100, showBorder, 0xFFFFFFFF);
  createColoredFilledBar(0xFF00F400, showBorder, 0xFFFFFFFF);
  setRange(min, max);
}

PxBar::~PxBar() {
  // A bar let go without destroy still gives back its use of the filled image.
  if (frontFrames_)
    if (auto g = frontFrames_->parent()) g->set_useCount(g->useCount() - 1);
}

// ---- value and range --------------------------------------------------------------------

void PxBar::setRange(double newMin, double newMax) {
  // A NaN end would make every position NaN, so it is refused too.
  if (!(newMin < newMax)) throw std::invalid_argument("PxBar: max cannot be less than or equal to min");
  // These fields must be set before set_value, which clamps and redraws with them. A horizontal
  // bar 200 pixels wide over 0..50 gets pct 0.5 and pxPerPercent 2, and an old value of 80 becomes
  // 50 and fires filledCallback.
  range = newMax - newMin;
  min = newMin;
  pct = range / _maxPercent;
  max = newMax;
  pxPerPercent = double(_fillHorizontal ? barWidth : barHeight) / _maxPercent;
  set_value(std::isnan(value_) ? min : std::max(min, std::min(value_, max)));
}

double PxBar::set_value(double v) {
  // A NaN lands on the minimum.
  value_ = std::max(min, std::min(v, max));
  // The callbacks and the kill run before the redraw, so they meet the new value_ but the old
  // picture. A callback that sets the value again changes value_ for the checks after it.
  if (value_ == min && emptyCallback) emptyCallback();
  if (value_ == max && filledCallback) filledCallback();
  if (value_ == min && killOnEmpty) kill();
  // The empty image goes first: in blit mode it covers the previous fill, whose pixels would
  // otherwise stay when the value falls.
  updateEmptyBar();
  updateFilledBar();
  return v;
}

// Rounds down, so 20 in 0..30 is 66, and a fill below one percent counts as 0, which keeps draw
// from showing it. A value above max, possible once max is written directly, reads as 100.
double PxBar::percent() const {
  if (value_ > max) return _maxPercent;
  return std::floor((value_ - min) / range * _maxPercent);
}

int PxBar::set_numDivisions(int n) {
  // Kept above 0 because updateFilledBar divides the length by it; the return value is still the n
  // passed in.
  numDivisions_ = n > 0 ? n : 100;
  updateFilledBar();
  return n;
}

PxBarFillDirection PxBar::set_fillDirection(PxBarFillDirection direction) {
  fillDirection_ = direction;
  _fillHorizontal = isHorizontal(direction);
  return direction;
}

// A parent that is gone, or a variable that reads as null, counts as 0, which set_value then
// clamps: a 10..20 bar lands on 10.
void PxBar::updateValueFromParent() {
  auto owner = parent.lock();
  kit::Value v = owner ? owner->getProperty(parentVariable) : kit::Value();
  set_value(v.isNull() ? 0.0 : v.asFloat());
}

void PxBar::updateBar() {
  updateEmptyBar();
  updateFilledBar();
}

void PxBar::updateEmptyBar() {
  if (!PxG::renderBlit || !_emptyBar) return;
  if (auto own = pixels()) own->copyPixels(*_emptyBar, _emptyBarRect, _zeroOffset);
  dirty = true;
}

void PxBar::updateFilledBar() {
  const double W = barWidth, H = barHeight;
  _filledBarRect.width = W;
  _filledBarRect.height = H;
  const double f = (value_ - min) / range;
  const double p = f * _maxPercent;
  const double L = _fillHorizontal ? W : H;
  // With 100 pixels, 10 divisions and 37 in 0..100, step is 10, the 3.7 steps are cut to 3 and F
  // is 30. A bar of zero length has a zero step, which must not be divided by.
  const double step = L / numDivisions_;
  // Whole steps, truncated; F is then a whole number of pixels.
  const double steps = step > 0 ? std::trunc(L * f / step) : 0;
  const double F = std::floor(steps * step + 0.5);
  if (_fillHorizontal)
    _filledBarRect.width = F;
  else
    _filledBarRect.height = F;
  // At the minimum nothing is painted or clipped. Tile mode may still hold an earlier _frontFrame
  // then, and the percent check in draw is what hides it.
  if (p > 0) {
    switch (fillDirection_) {
      case PxBarFillDirection::LEFT_TO_RIGHT:
      case PxBarFillDirection::TOP_TO_BOTTOM:
        break;
      case PxBarFillDirection::RIGHT_TO_LEFT:
        // Source rectangle and landing point move together, so the filled image's pixels keep
        // their place: an F of 30 in 100 shows the columns from 70 on. Inside out, the same 30
        // would start at 50 - 15 = 35.
        _filledBarRect.x = _filledBarPoint.x = W - _filledBarRect.width;
        break;
      case PxBarFillDirection::BOTTOM_TO_TOP:
        _filledBarRect.y = _filledBarPoint.y = H - _filledBarRect.height;
        break;
      case PxBarFillDirection::HORIZONTAL_INSIDE_OUT:
        _filledBarRect.x = _filledBarPoint.x = std::trunc(W * 0.5 - _filledBarRect.width * 0.5);
        break;
      case PxBarFillDirection::HORIZONTAL_OUTSIDE_IN:
        _filledBarRect.width = std::trunc(L - F);
        _filledBarPoint.x = std::trunc((W - _filledBarRect.width) * 0.5);
        break;
      case PxBarFillDirection::VERTICAL_INSIDE_OUT:
        _filledBarRect.y = _filledBarPoint.y = std::trunc(H * 0.5 - _filledBarRect.height * 0.5);
        break;
      case PxBarFillDirection::VERTICAL_OUTSIDE_IN:
        _filledBarRect.height = std::trunc(L - F);
        _filledBarPoint.y = std::trunc((H - _filledBarRect.height) * 0.5);
        break;
    }
    if (PxG::renderBlit) {
      if (auto own = pixels(); own && _filledBar) own->copyPixels(*_filledBar, _filledBarRect, _filledBarPoint, true);
    } else if (frontFrames_ && _filledPxRect) {
      auto round = [](double v) { return std::floor(v + 0.5); };
      _filledPxRect->set(round(_filledBarRect.x), round(_filledBarRect.y), round(_filledBarRect.width),
                         round(_filledBarRect.height));
      // Clipping starts again from the whole frame, so the fill can grow as well as shrink. Below
      // one percent the old clip stays, and draw does not show it.
      if (std::trunc(p) >= 1)
        if (auto whole = frontFrames_->frame()) _frontFrame = whole->clipTo(_filledPxRect, _frontFrame);
    }
  }
  if (PxG::renderBlit) dirty = true;
}

// ---- images -------------------------------------------------------------------------------

void PxBar::useImage(bool filled, const std::string& key,
                     const std::function<std::shared_ptr<kit::BitmapData>()>& make) {
  if (PxG::renderBlit) {
    (filled ? _filledBar : _emptyBar) = make();
    (filled ? _filledBarRect : _emptyBarRect) = kit::Rectangle{0, 0, double(barWidth), double(barHeight)};
    filled ? updateFilledBar() : updateEmptyBar();
    return;
  }
  if (!PxG::bitmap) return;
  // In tile mode make runs only when the cache has no image under this key, so a second bar of the
  // same look reuses the first one's.
  auto graphic = PxG::bitmap->get(key);
  if (!graphic) graphic = PxG::bitmap->add(make(), false, key);
  if (!graphic) return;
  if (filled)
    set_frontFrames(graphic->imageFrame());
  else
    set_frames(graphic->imageFrame());
}

PxBar& PxBar::createFilledBar(uint32_t empty, uint32_t fill, bool showBorder, uint32_t border) {
  createColoredEmptyBar(empty, showBorder, border);
  return createColoredFilledBar(fill, showBorder, border);
}

PxBar& PxBar::createColoredEmptyBar(uint32_t empty, bool showBorder, uint32_t border) {
  const int w = barWidth, h = barHeight;
  // The key must name whatever shapes the picture; a part left out would hand this bar a cached
  // image of another look.
  useImage(false,
           "empty: " + std::to_string(w) + "x" + std::to_string(h) + ":" + hex(empty) + borderKey(showBorder, border),
           [=] { return coloredImage(w, h, empty, showBorder, border); });
  return *this;
}

PxBar& PxBar::createColoredFilledBar(uint32_t fill, bool showBorder, uint32_t border) {
  const int w = barWidth, h = barHeight;
  useImage(true,
           "filled: " + std::to_string(w) + "x" + std::to_string(h) + ":" + hex(fill) + borderKey(showBorder, border),
           [=] { return coloredImage(w, h, fill, showBorder, border); });
  return *this;
}

PxBar& PxBar::createGradientBar(const std::vector<uint32_t>& empty, const std::vector<uint32_t>& fill, int chunkSize,
                                int rotation, bool showBorder, uint32_t border) {
  createGradientEmptyBar(empty, chunkSize, rotation, showBorder, border);
  return createGradientFilledBar(fill, chunkSize, rotation, showBorder, border);
}

namespace {

// The empty and the filled variant share one key: equal parameters share one image.
std::string gradientKey(int w, int h, const std::vector<uint32_t>& colors, int chunkSize, int rotation,
                        bool showBorder, uint32_t border) {
  std::string key = "Gradient:" + std::to_string(w) + "x" + std::to_string(h) + ",colors:[";
  for (uint32_t c : colors) key += hex(c) + ",";
  return key + "],chunkSize: " + std::to_string(chunkSize) + ",rotation: " + std::to_string(rotation) +
         borderKey(showBorder, border);
}

}  // namespace

PxBar& PxBar::createGradientEmptyBar(const std::vector<uint32_t>& empty, int chunkSize, int rotation,
                                     bool showBorder, uint32_t border) {
  const int w = barWidth, h = barHeight;
  useImage(false, gradientKey(w, h, empty, chunkSize, rotation, showBorder, border),
           [=] { return gradientImage(w, h, empty, chunkSize, rotation, showBorder, border); });
  return *this;
}

PxBar& PxBar::createGradientFilledBar(const std::vector<uint32_t>& fill, int chunkSize, int rotation,
                                      bool showBorder, uint32_t border) {
  const int w = barWidth, h = barHeight;
  useImage(true, gradientKey(w, h, fill, chunkSize, rotation, showBorder, border),
           [=] { return gradientImage(w, h, fill, chunkSize, rotation, showBorder, border); });
  return *this;
}

PxBar& PxBar::createImageBar(const PxGraphicAsset& empty, const PxGraphicAsset& fill, uint32_t emptyBackground,
                             uint32_t fillBackground) {
  // The empty image goes first: in blit mode it sets barWidth and barHeight, which the filled
  // image then uses for its rectangle and for pxPerPercent.
  createImageEmptyBar(empty, emptyBackground);
  return createImageFilledBar(fill, fillBackground);
}

void PxBar::ensureOwnPixels() {
  const auto& f = frame();
  if (!graphic() || !f || !f->sourceSize || f->sourceSize->x() != barWidth || f->sourceSize->y() != barHeight)
    makeGraphic(barWidth, barHeight, 0x00000000, true);
}

PxBar& PxBar::createImageEmptyBar(const PxGraphicAsset& empty, uint32_t emptyBackground) {
  if (empty.empty()) return createColoredEmptyBar(emptyBackground);
  auto g = PxG::bitmap ? PxG::bitmap->add(empty) : nullptr;
  if (!g) return *this;
  if (!PxG::renderBlit) {
    set_frames(g->imageFrame());
    return *this;
  }
  // A clone, because destroy disposes _emptyBar and the cached graphic must outlive that.
  _emptyBar = g->bitmap()->clone();
  barWidth = _emptyBar->width();
  barHeight = _emptyBar->height();
  _emptyBarRect = kit::Rectangle{0, 0, double(barWidth), double(barHeight)};
  ensureOwnPixels();
  updateEmptyBar();
  return *this;
}

PxBar& PxBar::createImageFilledBar(const PxGraphicAsset& fill, uint32_t fillBackground) {
  if (fill.empty()) return createColoredFilledBar(fillBackground);
  auto g = PxG::bitmap ? PxG::bitmap->add(fill) : nullptr;
  if (!g) return *this;
  if (!PxG::renderBlit) {
    set_frontFrames(g->imageFrame());
    return *this;
  }
  _filledBar = g->bitmap()->clone();
  _filledBarRect = kit::Rectangle{0, 0, double(barWidth), double(barHeight)};
  ensureOwnPixels();
  // createImageEmptyBar may have changed the bar's size since setRange computed this.
  pxPerPercent = double(_fillHorizontal ? barWidth : barHeight) / _maxPercent;
  updateFilledBar();
  return *this;
}

std::shared_ptr<PxImageFrame> PxBar::frontFrames() const { return PxG::renderBlit ? nullptr : frontFrames_; }

std::shared_ptr<PxImageFrame> PxBar::set_frontFrames(std::shared_ptr<PxImageFrame> frames) {
  if (PxG::renderBlit) {
    // Without frames there is nothing to paint: the filled image stays.
    if (frames && frames->frame()) createImageFilledBar(frames->frame()->paint());
    return frames;
  }
  // The bar holds a use of the filled image, so the cache keeps it while
  // the bar draws from it.
  if (frames && frames != frontFrames_)
    if (auto g = frames->parent()) g->set_useCount(g->useCount() + 1);
  // Released only after the new use is counted, so two frames of one graphic do not bring its
  // count to zero in between. Setting the same frames again changes neither count.
  if (frontFrames_ && frontFrames_ != frames)
    if (auto g = frontFrames_->parent()) g->set_useCount(g->useCount() - 1);
  frontFrames_ = frames;
  if (frames && frames->frame())
    _frontFrame = frames->frame()->copyTo(_frontFrame);
  else
    _frontFrame = nullptr;
  return frames;
}

// ---- the sprite -------------------------------------------------------------------------

void PxBar::update(double elapsed) {
  // Once the parent is gone the lock fails, and the bar keeps its last value.
  if (auto owner = parent.lock()) {
    // The parent's raw value is compared with the clamped one: an unchanged value within the range
    // costs no redraw, while 150 against a max of 100 differs each time and calls filledCallback
    // on each update.
    kit::Value v = owner->getProperty(parentVariable);
    // A NaN never equals the value, so it is taken (as the minimum) every time.
    if (v.isNull() || v.asFloat() != value_) updateValueFromParent();
    if (!fixedPosition) {
      set_x(owner->getProperty("x").asFloat() + (positionOffset ? positionOffset->x() : 0));
      set_y(owner->getProperty("y").asFloat() + (positionOffset ? positionOffset->y() : 0));
    }
  }
  PxSprite::update(elapsed);
}

void PxBar::draw() {
  PxSprite::draw();
  if (PxG::renderBlit) return;
  if (alpha() == 0) return;
  if (!(percent() > 0) || !_frontFrame || _frontFrame->type == PxFrameType::EMPTY) return;
  auto cams = get_cameras();
  if (!cams) return;
  for (const auto& camera : *cams) {
    if (!camera || !camera->visible() || !camera->exists() || !isOnScreen(camera)) continue;
    getScreenPosition(_point, camera)->subtractPoint(offset);
    _frontFrame->prepareMatrix(_matrix, PxFrameAngle::ANGLE_0, flipX(), flipY());
    // Moving the origin to (0, 0) makes scale and rotation act about it; the origin is added back
    // to the screen point below, so these steps must keep their order.
    _matrix.translate(-origin->x(), -origin->y());
    _matrix.scale(scale->x(), scale->y());
    if (angle() != 0) _matrix.rotateWithTrig(_cosAngle, _sinAngle);
    _point->set(_point->x() + origin->x(), _point->y() + origin->y());
    if (isPixelPerfectRender(camera)) _point->set(std::floor(_point->x()), std::floor(_point->y()));
    _matrix.translate(_point->x(), _point->y());
    camera->drawPixels(_frontFrame.get(), nullptr, _matrix, drawnColorTransform(), blend(), antialiasing(), shader);
  }
}

void PxBar::destroy() {
  if (positionOffset) positionOffset->put();
  positionOffset = nullptr;
  if (PxG::renderBlit) {
    // Blit bitmaps were made or cloned for this bar, so it disposes them; tile images live in the
    // cache, so there only the use is given back.
    if (_emptyBar) _emptyBar->dispose();
    if (_filledBar) _filledBar->dispose();
    _emptyBar = _filledBar = nullptr;
  } else {
    set_frontFrames(nullptr);
    if (_filledPxRect) _filledPxRect->put();
    _filledPxRect = nullptr;
  }
  parent.reset();
  emptyCallback = nullptr;
  filledCallback = nullptr;
  PxSprite::destroy();
}

std::shared_ptr<kit::BitmapData> PxBar::set_pixels(std::shared_ptr<kit::BitmapData> bitmap) {
  if (!PxG::renderBlit) return bitmap;
  return PxSprite::set_pixels(std::move(bitmap));
}

std::string PxBar::toString() const {
  return PxStringUtil::getDebugString({
      LabelValuePair::weak("min", min),
      LabelValuePair::weak("max", max),
      LabelValuePair::weak("range", range),
      LabelValuePair::weak("%", pct),
      LabelValuePair::weak("px/%", pxPerPercent),
      LabelValuePair::weak("value", value_),
  });
}

}  // namespace pxe

/*
 * Turns a scroll position, a zoom and a place on the window into a view of the game, and takes in
 * what is drawn to it. With PxG::renderBlit, pictures go at once into a buffer shown by
 * _flashBitmap; otherwise quads gather in batches that render plays back in order onto the canvas
 * side. Each update follows the target, bounds the scroll, steps the effects and only then places
 * flashSprite. Size and scale changes must pass through the margin, scroll rectangle and sprite
 * position helpers, which share the same fields. Finished batches go to storage lists common to
 * all cameras.
 */
#include "pxe/PxCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Bitmap.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/Graphics.h"
#include "pxe/PxG.h"
#include "pxe/PxObject.h"
#include "pxe/PxSprite.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxFrame.h"
#include "pxe/graphics/tile/PxDrawQuadsItem.h"
#include "pxe/graphics/tile/PxDrawTrianglesItem.h"
#include "pxe/graphics/tile/PxGraphicsShader.h"
#include "pxe/math/PxRandom.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/system/frontEnds/CameraFrontEnd.h"
#include "pxe/system/scaleModes/BaseScaleMode.h"

namespace pxe {

PxCameraListPtr PxCamera::_defaultCameras = std::make_shared<PxCameraList>();
double PxCamera::defaultZoom = 1.0;
// Heads of the lists of spare batches: clearDrawStack pushes onto both, and startQuadBatch takes
// its items by way of the tiles one.
PxDrawQuadsItem* PxCamera::_storageTilesHead = nullptr;
PxDrawTrianglesItem* PxCamera::_storageTrianglesHead = nullptr;

namespace {

// Game pixels to window pixels.
double windowScaleX() { return PxG::scaleMode && PxG::scaleMode->scale ? PxG::scaleMode->scale->x() : 1.0; }
double windowScaleY() { return PxG::scaleMode && PxG::scaleMode->scale ? PxG::scaleMode->scale->y() : 1.0; }

// The largest follow lerp: at it the scroll jumps to its target. A game not
// yet started (update rate 0) counts as 60 updates per second.
double maxFollowLerp() { return 60.0 / (PxG::updateFramerate() > 0 ? PxG::updateFramerate() : 60); }

// The shortest flash or fade, so that one given 0 or less ends on the next update.
constexpr double kShortestEffect = 0.000001;

// An argument that is missing or of another type gives the fallback instead of an error, so
// callers may leave out trailing ones.
double argFloat(const std::vector<kit::Value>& args, size_t i, double fallback) {
  return i < args.size() && args[i].isNumber() ? args[i].asFloat() : fallback;
}
bool argBool(const std::vector<kit::Value>& args, size_t i, bool fallback) {
  return i < args.size() && args[i].isBool() ? args[i].asBool() : fallback;
}
uint32_t argColor(const std::vector<kit::Value>& args, size_t i, uint32_t fallback) {
  return i < args.size() && args[i].isNumber() ? static_cast<uint32_t>(args[i].asInt()) : fallback;
}
// The closure holds its own copy of the function value, so it doesn't depend on the argument
// vector after the call. Anything but a function gives null, which the effects test for before
// calling.
PxCamera::Callback argCallback(const std::vector<kit::Value>& args, size_t i) {
  if (i >= args.size() || !args[i].isFunction()) return nullptr;
  kit::ValueFunction f = *args[i].asFunction();
  return [f] { f({}); };
}

}  // namespace

KIT_BIND(PxCamera, PxBasic, "pxe.PxCamera") {
  b.property("x", &PxCamera::x, &PxCamera::set_x);
  b.property("y", &PxCamera::y, &PxCamera::set_y);
  b.property("width", &PxCamera::width, &PxCamera::set_width);
  b.property("height", &PxCamera::height, &PxCamera::set_height);
  b.property("zoom", &PxCamera::zoom, &PxCamera::set_zoom);
  b.property("alpha", &PxCamera::alpha, &PxCamera::set_alpha);
  b.property("angle", &PxCamera::angle, &PxCamera::set_angle);
  b.property("color", &PxCamera::color, &PxCamera::set_color);
  b.property("followLerp", &PxCamera::followLerp, &PxCamera::set_followLerp);
  b.field("bgColor", &PxCamera::bgColor);
  b.field("useBgAlphaBlending", &PxCamera::useBgAlphaBlending);
  b.field("pixelPerfectRender", &PxCamera::pixelPerfectRender);
  b.field("antialiasing", &PxCamera::antialiasing);
  b.field("filtersEnabled", &PxCamera::filtersEnabled);
  b.field("initialZoom", &PxCamera::initialZoom);
  b.field("scaleX", &PxCamera::scaleX);
  b.field("scaleY", &PxCamera::scaleY);
  b.field("totalScaleX", &PxCamera::totalScaleX);
  b.field("totalScaleY", &PxCamera::totalScaleY);
  b.field("viewOffsetX", &PxCamera::viewOffsetX);
  b.field("viewOffsetY", &PxCamera::viewOffsetY);
  b.field("viewOffsetWidth", &PxCamera::viewOffsetWidth);
  b.field("viewOffsetHeight", &PxCamera::viewOffsetHeight);
  b.field("viewWidth", &PxCamera::viewWidth);
  b.field("viewHeight", &PxCamera::viewHeight);
  b.field("scroll", &PxCamera::scroll);
  b.field("targetOffset", &PxCamera::targetOffset);
  b.field("followLead", &PxCamera::followLead);
  b.field("deadzone", &PxCamera::deadzone);
  b.method("setScale", &PxCamera::setScale);
  b.method("completeFade", &PxCamera::completeFade);
  b.method("flash", [](PxCamera& c, const std::vector<kit::Value>& a) {
    c.flash(argColor(a, 0, 0xFFFFFFFF), argFloat(a, 1, 1), argCallback(a, 2), argBool(a, 3, false));
    return kit::Value();
  });
  b.method("fade", [](PxCamera& c, const std::vector<kit::Value>& a) {
    c.fade(argColor(a, 0, 0xFF000000), argFloat(a, 1, 1), argBool(a, 2, false), argCallback(a, 3),
           argBool(a, 4, false));
    return kit::Value();
  });
  // Force falls back to true here, unlike flash and fade: a shake from a script replaces the
  // running one unless the fourth argument is false.
  b.method("shake", [](PxCamera& c, const std::vector<kit::Value>& a) {
    auto axes = a.size() > 4 && a[4].isNumber() ? static_cast<PxAxes>(a[4].asInt()) : PxAxes::XY;
    c.shake(argFloat(a, 0, 0.05), argFloat(a, 1, 0.5), argCallback(a, 2), argBool(a, 3, true), axes);
    return kit::Value();
  });
  b.method("follow", [](PxCamera& c, const std::vector<kit::Value>& a) {
    auto target = a.empty() ? nullptr : a[0].as<PxObject>();
    auto style = a.size() > 1 && a[1].isNumber() ? static_cast<PxCameraFollowStyle>(a[1].asInt())
                                                 : PxCameraFollowStyle::LOCKON;
    // Left empty when no number is given, which makes follow use the largest lerp rather than keep
    // the present one.
    std::optional<double> lerp;
    if (a.size() > 2 && a[2].isNumber()) lerp = a[2].asFloat();
    c.follow(target, style, lerp);
    return kit::Value();
  });
}

PxCamera::PxCamera(int X, int Y, int Width, int Height, double Zoom) {
  scroll = PxPoint::get(0, 0);
  targetOffset = PxPoint::get(0, 0);
  followLead = PxPoint::get(0, 0);
  _flashOffset = PxPoint::get(0, 0);
  _scrollTarget = PxPoint::get(0, 0);
  _point = PxPoint::get(0, 0);
  _bounds = PxRect::get(0, 0, 0, 0);
  _scrollRect = std::make_shared<kit::Sprite>();
  flashSprite = std::make_shared<kit::Sprite>();
  followLerp_ = maxFollowLerp();

  x_ = X;
  updateFlashSpritePosition();
  y_ = Y;
  updateFlashSpritePosition();
  // A size of 0 or less stands for the game's full size. The sizes must be settled before the
  // buffers below are made from width_ and height_.
  set_width(Width > 0 ? Width : PxG::width);
  set_height(Height > 0 ? Height : PxG::height);
  _flashRect = kit::Rectangle{0, 0, double(width_), double(height_)};

  flashSprite->addChild(_scrollRect);
  // updateScrollRect returns early while no rectangle is set, so an empty one goes in here for it
  // to replace.
  _scrollRect->scrollRect = kit::Rectangle{};
  pixelPerfectRender = PxG::renderBlit;

  if (PxG::renderBlit) {
    buffer = std::make_shared<kit::BitmapData>(width_, height_, true, 0);
    screen = std::make_shared<PxSprite>();
    screen->set_pixels(buffer);
    screen->origin->set(0, 0);
    _flashBitmap = std::make_shared<kit::Bitmap>(buffer);
    _scrollRect->addChild(_flashBitmap);
    _fill = std::make_shared<kit::BitmapData>(width_, height_, true, 0);
  } else {
    canvas = std::make_shared<kit::Sprite>();
    _scrollRect->addChild(canvas);
  }

  set_color(0xFFFFFFFF);
  // Has to be set before setScale, because the margins and the blit matrix are measured against
  // initialZoom.
  initialZoom = Zoom == 0 ? defaultZoom : Zoom;
  zoom_ = initialZoom;
  setScale(zoom_, zoom_);

  // The offset depends on initialZoom and the sprite's position on the offset, so both are worked
  // out again, in this order, now that the zoom is known.
  updateScrollRect();
  updateFlashOffset();
  updateFlashSpritePosition();
  updateInternalSpritePositions();
  bgColor = PxG::cameras ? PxG::cameras->get_bgColor() : 0xFF000000;
}

PxCamera::~PxCamera() {
  // A camera dropped without destroy still gives its batches back.
  if (_headOfDrawStack) clearDrawStack();
}

// ---- position, size and zoom ------------------------------------------------

double PxCamera::set_x(double value) {
  x_ = value;
  updateFlashSpritePosition();
  return value;
}

double PxCamera::set_y(double value) {
  y_ = value;
  updateFlashSpritePosition();
  return value;
}

// A value of 0 or less, or the present width, changes nothing but is still returned. The blit
// buffer keeps its old size here; checkResize replaces it.
int PxCamera::set_width(int value) {
  if (value > 0 && value != width_) {
    width_ = value;
    updateMarginX();
    updateFlashOffset();
    updateScrollRect();
    updateInternalSpritePositions();
    dispatchResized();
  }
  return value;
}

int PxCamera::set_height(int value) {
  if (value > 0 && value != height_) {
    height_ = value;
    updateMarginY();
    updateFlashOffset();
    updateScrollRect();
    updateInternalSpritePositions();
    dispatchResized();
  }
  return value;
}

// Zero stands for defaultZoom, and the result is the zoom in use rather than the value passed in.
double PxCamera::set_zoom(double value) {
  zoom_ = value == 0 ? defaultZoom : value;
  setScale(zoom_, zoom_);
  return zoom_;
}

// Rebuilds everything that depends on the scale. updateBlitMatrix has to come before the margin
// updates, since it reads the margins they overwrite. An unchanged scale is not skipped: onResize
// relies on that to bring in a new window scale.
void PxCamera::setScale(double X, double Y) {
  scaleX = X;
  scaleY = Y;
  totalScaleX = scaleX * windowScaleX();
  totalScaleY = scaleY * windowScaleY();
  if (PxG::renderBlit) {
    updateBlitMatrix();
    if (_flashBitmap) {
      // Zoomed out, _blitMatrix already shrinks the pictures inside the buffer, so the bitmap is
      // shown at the initial zoom; otherwise the bitmap itself is stretched by the whole scale.
      _flashBitmap->scaleX = _useBlitMatrix ? initialZoom * windowScaleX() : totalScaleX;
      _flashBitmap->scaleY = _useBlitMatrix ? initialZoom * windowScaleY() : totalScaleY;
    }
  }
  updateMarginX();
  updateMarginY();
  updateScrollRect();
  updateInternalSpritePositions();
  dispatchResized();
}

void PxCamera::updateMarginX() {
  // Not before the first setScale: the constructor sets the size first.
  if (scaleX == 0) return;
  // The strip the zoom hides on each side, in game pixels. Width 640, initialZoom 1 and scaleX 2
  // give 640 * 0.5 * 1 / 2 = 160, so viewOffsetWidth is 480 and viewWidth 320. At scaleX 0.5 the
  // margin is negative, -320, and viewWidth grows to 1280.
  viewOffsetX = width_ * 0.5 * (scaleX - initialZoom) / scaleX;
  viewOffsetWidth = width_ - viewOffsetX;
  viewWidth = width_ - 2 * viewOffsetX;
}

void PxCamera::updateMarginY() {
  if (scaleY == 0) return;
  viewOffsetY = height_ * 0.5 * (scaleY - initialZoom) / scaleY;
  viewOffsetHeight = height_ - viewOffsetY;
  viewHeight = height_ - 2 * viewOffsetY;
}

void PxCamera::updateBlitMatrix() {
  // The margins from before this change: the buffer still holds that view.
  _blitMatrix.identity();
  _blitMatrix.translate(-viewOffsetX, -viewOffsetY);
  _blitMatrix.scale(scaleX, scaleY);
  // One axis below the initial zoom is enough: the view is then larger than the buffer on that
  // axis, and pictures must be scaled down to fit in.
  _useBlitMatrix = scaleX < initialZoom || scaleY < initialZoom;
}

void PxCamera::dispatchResized() {
  // Not while constructing: nobody can hold the camera yet.
  if (!PxG::cameras) return;
  // The lock gives null for a camera that no shared pointer owns, and then nothing is sent.
  if (auto self = std::static_pointer_cast<PxCamera>(weak_from_this().lock())) PxG::cameras->cameraResized.dispatch(self);
}

// The flash offset and the total scales both contain the window scale. Setting the same scale
// again refreshes the totals and all that follows from them.
void PxCamera::onResize() {
  updateFlashOffset();
  setScale(scaleX, scaleY);
}

// ---- following ----------------------------------------------------------------

double PxCamera::set_followLerp(double value) {
  // The upper limit moves with the update rate: it is 1 at 60 updates per second and 2 at 30.
  followLerp_ = std::clamp(value, 0.0, maxFollowLerp());
  return followLerp_;
}

void PxCamera::follow(std::shared_ptr<PxObject> newTarget, PxCameraFollowStyle newStyle, std::optional<double> lerp) {
  style = newStyle;
  target = std::move(newTarget);
  set_followLerp(lerp ? *lerp : maxFollowLerp());
  // Forgotten so that the first update with the new target records its position, instead of taking
  // the distance between the old and new targets for movement to lead by.
  _lastTargetPosition = nullptr;
  if (deadzone) deadzone->put();
  deadzone = nullptr;

  // The dead zone is the part of the view, measured from its top left corner, where the target can
  // move without pulling the scroll along. In a 640 by 480 camera PLATFORMER gives 80 by 160 at x
  // (640 - 80) / 2 = 280 and y (480 - 160) / 2 - 160 / 4 = 120, a little above the middle.
  double W = width_, H = height_;
  double w = 0, h = 0, x = 0, y = 0;
  switch (newStyle) {
    case PxCameraFollowStyle::LOCKON:
      // A zone of exactly the target's size leaves no room to move, so every step of the target
      // shifts the scroll target. The size is taken once, now; a target that changes size later
      // needs another call to follow.
      w = target ? target->width() : 0;
      h = target ? target->height() : 0;
      x = (W - w) / 2;
      y = (H - h) / 2 - h / 4;
      break;
    case PxCameraFollowStyle::PLATFORMER:
      w = W / 8;
      h = H / 3;
      x = (W - w) / 2;
      y = (H - h) / 2 - h / 4;
      break;
    case PxCameraFollowStyle::TOPDOWN:
      w = h = std::max(W, H) / 4;
      x = (W - w) / 2;
      y = (H - h) / 2;
      break;
    case PxCameraFollowStyle::TOPDOWN_TIGHT:
      w = h = std::max(W, H) / 8;
      x = (W - w) / 2;
      y = (H - h) / 2;
      break;
    case PxCameraFollowStyle::SCREEN_BY_SCREEN:
      // updateFollow doesn't read the numbers of this zone, but the rectangle has to exist or the
      // camera would centre on the target instead.
      w = W;
      h = H;
      break;
    case PxCameraFollowStyle::NO_DEAD_ZONE:
      // Leaving deadzone null is what selects the centring branch of updateFollow.
      return;
  }
  deadzone = PxRect::get(x, y, w, h);
}

void PxCamera::updateFollow() {
  if (!target) return;
  // Without a dead zone the scroll goes straight to the target's midpoint: _scrollTarget,
  // followLead and followLerp play no part.
  if (!deadzone) {
    auto mid = target->getMidpoint(_point);
    scroll->set(mid->x() + targetOffset->x() - width_ / 2.0, mid->y() + targetOffset->y() - height_ / 2.0);
    return;
  }
  double tx = target->x() + targetOffset->x();
  double ty = target->y() + targetOffset->y();
  if (style == PxCameraFollowStyle::SCREEN_BY_SCREEN) {
    // At most one screen per axis in each update. The right edge belongs to the next screen: with
    // scroll 0 and width 640, a target at 639 stays and one at 640 moves _scrollTarget on by 640.
    if (tx >= scroll->x() + width_) {
      _scrollTarget->set_x(_scrollTarget->x() + width_);
    } else if (tx < scroll->x()) {
      _scrollTarget->set_x(_scrollTarget->x() - width_);
    }
    if (ty >= scroll->y() + height_) {
      _scrollTarget->set_y(_scrollTarget->y() + height_);
    } else if (ty < scroll->y()) {
      _scrollTarget->set_y(_scrollTarget->y() - height_);
    }
  } else {
    // Moves _scrollTarget just far enough to bring the target back to the zone's edge. With a zone
    // at x 280, width 80, and a target at 500, width 20, the limits are 500 - 280 = 220 and 500 +
    // 20 - 280 - 80 = 160: a value from 160 to 220 stays, 300 becomes 220 and 100 becomes 160. For
    // a target wider than the zone the second test decides.
    double edge = tx - deadzone->x;
    if (_scrollTarget->x() > edge) _scrollTarget->set_x(edge);
    edge = tx + target->width() - deadzone->x - deadzone->width;
    if (_scrollTarget->x() < edge) _scrollTarget->set_x(edge);
    edge = ty - deadzone->y;
    if (_scrollTarget->y() > edge) _scrollTarget->set_y(edge);
    edge = ty + target->height() - deadzone->y - deadzone->height;
    if (_scrollTarget->y() < edge) _scrollTarget->set_y(edge);
  }

  // Only sprites are led. The distance moved since the last update, times followLead, is added on
  // top: 4 pixels with a lead of 2 push _scrollTarget 8 further. On the first update the distance
  // is 0, as the position has just been recorded.
  if (dynamic_cast<PxSprite*>(target.get())) {
    if (!_lastTargetPosition) _lastTargetPosition = PxPoint::get(target->x(), target->y());
    _scrollTarget->set(_scrollTarget->x() + (target->x() - _lastTargetPosition->x()) * followLead->x(),
                       _scrollTarget->y() + (target->y() - _lastTargetPosition->y()) * followLead->y());
    _lastTargetPosition->set(target->x(), target->y());
  }

  // At or above, not equal: the limit falls when the update rate rises, and a lerp stored earlier
  // may then lie over it.
  if (followLerp_ >= maxFollowLerp()) {
    scroll->copyFrom(_scrollTarget);
  } else {
    // The share of the remaining distance covered in this update. At 60 updates per second a lerp
    // of 0.1 covers a tenth of it; at 30 the same lerp covers a twentieth.
    double factor = followLerp_ * PxG::updateFramerate() / 60.0;
    scroll->set(scroll->x() + (_scrollTarget->x() - scroll->x()) * factor,
                scroll->y() + (_scrollTarget->y() - scroll->y()) * factor);
  }
}

void PxCamera::updateScroll() {
  // Keeps the divisions below away from an initial zoom that is 0 or negative.
  double base = PxG::initialZoom > 0 ? PxG::initialZoom : 1.0;
  double z = zoom_ / base;
  // The bounds are meant for what can be seen, so the strips hidden by the zoom may pass them.
  // With width 640 and z 2, mx is 640 * 1 / 4 = 160: a minimum of 0 lets the scroll reach -160,
  // and a maximum of 1000 stops it at 1000 + 160 - 640 = 520. An unset bound leaves its side open,
  // and where the two conflict the maximum wins because it is applied last.
  double mx = width_ * (z - 1) / (2 * z);
  double my = height_ * (z - 1) / (2 * z);
  double sx = scroll->x(), sy = scroll->y();
  if (minScrollX) sx = std::max(sx, *minScrollX - mx);
  if (maxScrollX) sx = std::min(sx, *maxScrollX + mx - width_);
  if (minScrollY) sy = std::max(sy, *minScrollY - my);
  if (maxScrollY) sy = std::min(sy, *maxScrollY + my - height_);
  scroll->set(sx, sy);
}

// ---- appearance ---------------------------------------------------------------------

kit::DisplayObject* PxCamera::pictureObject() const {
  // The object that carries the camera's alpha and tint. It is null after destroy, hence the tests
  // in the setters.
  if (PxG::renderBlit) return _flashBitmap.get();
  return canvas.get();
}

double PxCamera::set_alpha(double value) {
  alpha_ = std::clamp(value, 0.0, 1.0);
  if (auto* picture = pictureObject()) picture->alpha = value;
  return value;
}

double PxCamera::set_angle(double value) {
  angle_ = value;
  if (flashSprite) flashSprite->rotation = value;
  return value;
}

uint32_t PxCamera::set_color(uint32_t value) {
  color_ = value;
  if (auto* picture = pictureObject()) {
    // Only the low 24 bits tint the picture: 0xFF8000 gives multipliers of 1, about 0.5 and 0. The
    // top byte stays in color_ without touching the transform.
    picture->colorTransform.redMultiplier = ((value >> 16) & 0xFF) / 255.0;
    picture->colorTransform.greenMultiplier = ((value >> 8) & 0xFF) / 255.0;
    picture->colorTransform.blueMultiplier = (value & 0xFF) / 255.0;
  }
  return value;
}

bool PxCamera::set_visible(bool value) {
  if (flashSprite) flashSprite->visible = value;
  return PxBasic::set_visible(value);
}

// Only stored here: update copies the list to flashSprite, and only while filtersEnabled is set.
void PxCamera::setFilters(std::vector<std::shared_ptr<kit::BitmapFilter>> filters) { _filters = std::move(filters); }

// ---- effects -----------------------------------------------------------------------

void PxCamera::flash(uint32_t color, double duration, Callback onComplete, bool force) {
  // An alpha above 0 doubles as the mark of a running flash. A call turned away here drops its
  // onComplete, which then never runs.
  if (!force && _fxFlashAlpha > 0) return;
  _fxFlashColor = color;
  _fxFlashDuration = duration <= 0 ? kShortestEffect : duration;
  _fxFlashComplete = std::move(onComplete);
  _fxFlashAlpha = 1;
}

void PxCamera::fade(uint32_t color, double duration, bool fadeIn, Callback onComplete, bool force) {
  if (!_fxFadeCompleted && !force) return;
  _fxFadeColor = color;
  _fxFadeDuration = duration <= 0 ? kShortestEffect : duration;
  _fxFadeIn = fadeIn;
  _fxFadeComplete = std::move(onComplete);
  // The alpha is that of the covering colour, so fading in runs from nearly opaque down to clear.
  // Both starts lie strictly between 0 and 1, which makes drawFX paint the colour even before the
  // first step.
  _fxFadeAlpha = fadeIn ? 0.999999 : 0.000001;
  _fxFadeCompleted = false;
}

void PxCamera::shake(double intensity, double duration, Callback onComplete, bool force, PxAxes axes) {
  // The time left doubles as the running mark. Unlike a flash or fade, a duration of 0 or less
  // isn't raised to a minimum: forced, it ends the running shake with no callback at all.
  if (!force && _fxShakeDuration > 0) return;
  _fxShakeComplete = std::move(onComplete);
  _fxShakeAxes = axes;
  _fxShakeIntensity = intensity;
  _fxShakeDuration = duration;
}

void PxCamera::completeFade() {
  // Set before the callback runs, so that a fade started inside it is accepted and its own cleared
  // mark is not overwritten afterwards.
  _fxFadeCompleted = true;
  // A copy: the callback may start another fade, which replaces the field.
  if (Callback done = _fxFadeComplete) done();
}

void PxCamera::updateFlash(double elapsed) {
  if (_fxFlashAlpha <= 0) return;
  // A flash of 0.5 seconds stepped by 0.1 loses 0.2 each time and so lasts about five updates. The
  // alpha may end below 0, which drawFX treats as no flash.
  _fxFlashAlpha -= elapsed / _fxFlashDuration;
  if (_fxFlashAlpha <= 0) {
    if (Callback done = _fxFlashComplete) done();
  }
}

void PxCamera::updateFade(double elapsed) {
  if (_fxFadeCompleted) return;
  double step = elapsed / _fxFadeDuration;
  if (_fxFadeIn) {
    _fxFadeAlpha -= step;
    if (_fxFadeAlpha <= 0) {
      _fxFadeAlpha = 0;
      completeFade();
    }
  } else {
    _fxFadeAlpha += step;
    if (_fxFadeAlpha >= 1) {
      // Stays at 1 after the end, so the colour goes on covering the view until another fade
      // changes it.
      _fxFadeAlpha = 1;
      completeFade();
    }
  }
}

void PxCamera::updateShake(double elapsed) {
  if (_fxShakeDuration <= 0) return;
  _fxShakeDuration -= elapsed;
  // The step that uses up the time calls back and returns without a shift, leaving the sprite at
  // its resting place.
  if (_fxShakeDuration <= 0) {
    if (Callback done = _fxShakeComplete) done();
    return;
  }
  if (!flashSprite || !PxG::random) return;
  double intensity = _fxShakeIntensity;
  // The shift is a random part of the camera's size in either direction: intensity 0.05 at width
  // 640, with zoom and window scale 1, gives up to 32 pixels. XY passes both tests, a single axis
  // only its own.
  if (_fxShakeAxes != PxAxes::Y)
    flashSprite->x += PxG::random->float_(-intensity * width_, intensity * width_) * zoom_ * windowScaleX();
  if (_fxShakeAxes != PxAxes::X)
    flashSprite->y += PxG::random->float_(-intensity * height_, intensity * height_) * zoom_ * windowScaleY();
}

// ---- the frame ---------------------------------------------------------------------

void PxCamera::update(double elapsed) {
  if (target) updateFollow();
  // Comes after following, so that the target can't pull the scroll out of its bounds, and runs
  // without a target too, for a scroll set by hand.
  updateScroll();
  updateFlash(elapsed);
  updateFade(elapsed);
  if (flashSprite) {
    if (filtersEnabled) {
      flashSprite->filters = _filters;
    } else {
      flashSprite->filters.clear();
    }
  }
  // Puts the sprite back at its resting place before the shake adds to it; otherwise the random
  // shifts would pile up from one update to the next.
  updateFlashSpritePosition();
  updateShake(elapsed);
}

void PxCamera::fill(uint32_t color, bool blendAlpha, double fxAlpha, kit::Graphics* graphics) {
  // The blit path reads neither fxAlpha nor graphics, so a strength has to be packed into the
  // colour's top byte, as drawFX does.
  if (PxG::renderBlit) {
    if (!buffer) return;
    if (blendAlpha && _fill) {
      // _fill is a scratch bitmap of the camera's size: the colour is written there and then laid
      // over the buffer, whose picture a direct fillRect would replace.
      _fill->fillRect(_flashRect, color);
      buffer->copyPixels(*_fill, _flashRect, _flashPoint, true);
    } else {
      buffer->fillRect(_flashRect, color);
    }
    return;
  }
  if (fxAlpha == 0) return;
  if (!graphics) {
    if (!canvas) return;
    graphics = &canvas->graphics();
  }
  graphics->beginFill(color, fxAlpha);
  // Reaches one game pixel past the view on each side, so a fractional margin leaves no bare line
  // at the edge. With a margin of 160 and a view of 320 it spans 159 to 481.
  graphics->drawRect(viewOffsetX - 1, viewOffsetY - 1, viewWidth + 2, viewHeight + 2);
  graphics->endFill();
}

void PxCamera::drawFX() {
  auto paint = [this](uint32_t color, double strength) {
    uint32_t alphaByte = color >> 24;
    // A colour whose top byte is 0 counts as opaque. Otherwise that byte scales the strength:
    // 0x80FF0000 at strength 0.5 becomes an alpha of about 0.25 for tiles and 0x40FF0000 for the
    // buffer.
    if (alphaByte == 0) alphaByte = 255;
    uint32_t rgb = color & 0x00FFFFFF;
    if (PxG::renderTile) {
      if (canvas) fill(rgb, true, strength * alphaByte / 255.0, &canvas->graphics());
    } else {
      fill((static_cast<uint32_t>(alphaByte * strength) << 24) + rgb, true);
    }
  };
  // The flash is painted first, so a fade running at the same time lies over it.
  if (_fxFlashAlpha > 0) paint(_fxFlashColor, _fxFlashAlpha);
  if (_fxFadeAlpha > 0) paint(_fxFadeColor, _fxFadeAlpha);
}

void PxCamera::checkResize() {
  if (!PxG::renderBlit) return;
  if (!buffer || width_ != buffer->width() || height_ != buffer->height()) {
    // Fetched before set_pixels gives the screen sprite another graphic, after which the old one
    // could no longer be reached from here.
    auto oldGraphic = screen ? screen->graphic() : nullptr;
    buffer = std::make_shared<kit::BitmapData>(width_, height_, true, 0);
    if (screen) {
      screen->set_pixels(buffer);
      screen->origin->set(0, 0);
    }
    // The bitmap on display must be pointed at the new buffer too, or it would go on showing the
    // old one while drawing goes elsewhere.
    if (_flashBitmap) _flashBitmap->bitmapData = buffer;
    _flashRect.width = width_;
    _flashRect.height = height_;
    if (_fill) _fill->dispose();
    _fill = std::make_shared<kit::BitmapData>(width_, height_, true, 0);
    // set_pixels gave the old buffer's graphic back; drop it from the cache
    // unless someone else still uses it.
    if (oldGraphic && PxG::bitmap) PxG::bitmap->removeIfNoUse(oldGraphic);
  }
  // Runs with or without a resize. setScale built the matrix from the margins before its change;
  // by now they are the current ones.
  updateBlitMatrix();
}

// Children are detached while both ends still exist, then the references are dropped. update must
// not run afterwards, because updateScroll reads scroll without a test.
void PxCamera::destroy() {
  if (flashSprite && _scrollRect) flashSprite->removeChild(_scrollRect.get());
  if (PxG::renderBlit) {
    if (_scrollRect && _flashBitmap) _scrollRect->removeChild(_flashBitmap.get());
    if (screen) screen->destroy();
    screen = nullptr;
    buffer = nullptr;
    _flashBitmap = nullptr;
    if (_fill) _fill->dispose();
    _fill = nullptr;
  } else {
    if (canvas) {
      if (_scrollRect) _scrollRect->removeChild(canvas.get());
      canvas->removeChildren();
    }
    canvas = nullptr;
    if (_headOfDrawStack) clearDrawStack();
  }
  _blitMatrix.identity();
  _helperMatrix.identity();
  _bounds = nullptr;
  for (auto* p : {&scroll, &targetOffset}) {
    if (*p) (*p)->put();
    *p = nullptr;
  }
  if (deadzone) deadzone->put();
  deadzone = nullptr;
  target = nullptr;
  flashSprite = nullptr;
  _scrollRect = nullptr;
  _fxFlashComplete = nullptr;
  _fxFadeComplete = nullptr;
  _fxShakeComplete = nullptr;
  PxBasic::destroy();
}

// ---- drawing ---------------------------------------------------------------------

inline PxDrawQuadsItem* PxCamera::lastQuadBatchFor(const PxGraphic* graphic, bool colored, bool hasColorOffsets,
                                            std::optional<kit::BlendMode> blend, bool smooth,
                                            const std::shared_ptr<PxGraphicsShader>& shader) const {
  // Only the item drawn last may grow: a quad added to an earlier batch would end up beneath
  // whatever was drawn in between. When the current item is a tiles one, it is the head of the
  // tiles chain.
  if (!_currentDrawItem || _currentDrawItem->type != PxDrawItemType::TILES || !_headTiles) return nullptr;
  const PxDrawQuadsItem& last = *_headTiles;
  bool same = last.graphics.get() == graphic && last.colored == colored && last.hasColorOffsets == hasColorOffsets &&
              last.blending == PxDrawBaseItem::blendToInt(blend) && last.blend == blend &&
              last.antialiasing == smooth && last.shader == shader;
  return same ? _headTiles : nullptr;
}

PxDrawQuadsItem& PxCamera::startQuadBatch(const std::shared_ptr<PxGraphic>& graphic, bool colored,
                                          bool hasColorOffsets, std::optional<kit::BlendMode> blend, bool smooth,
                                          const std::shared_ptr<PxGraphicsShader>& shader) {
  if (PxDrawQuadsItem* last = lastQuadBatchFor(graphic.get(), colored, hasColorOffsets, blend, smooth, shader))
    return *last;
  PxDrawQuadsItem* item = PxDrawQuadsItem::take(_storageTilesHead);
  item->graphics = graphic;
  item->colored = colored;
  item->antialiasing = smooth;
  item->hasColorOffsets = hasColorOffsets;
  item->blending = PxDrawBaseItem::blendToInt(blend);
  item->blend = blend;
  item->shader = shader;

  // Each batch sits in two chains: nextTyped, newest first, by which clearDrawStack gives batches
  // back by type, and next, oldest first, which is the drawing order render follows.
  item->nextTyped = _headTiles;
  _headTiles = item;
  if (!_headOfDrawStack) _headOfDrawStack = item;
  if (_currentDrawItem) _currentDrawItem->next = item;
  _currentDrawItem = item;
  return *item;
}

void PxCamera::drawQuad(const PxFrame& frame, const kit::Matrix& matrix, const PxDrawQuadsItem::Look& look) {
  // A frame destroyed with its graphic (sprites draw the atlas's own frames)
  // has nothing left to draw.
  if (!frame.frame()) return;
  // Most quads join the batch before them: that needs no reference to the
  // graphic, only a new batch keeps one.
  PxDrawQuadsItem* batch =
      lastQuadBatchFor(frame.parentPointer(), look.colored, look.hasColorOffsets, look.blend, look.smooth, look.shader);
  if (!batch)
    batch = &startQuadBatch(frame.parent(), look.colored, look.hasColorOffsets, look.blend, look.smooth, look.shader);
  batch->addQuad(frame, matrix, look);
}

void PxCamera::clearDrawStack() {
  for (PxDrawBaseItem* item = _headTiles; item;) {
    // Read first, because the lines below point nextTyped at the storage list.
    PxDrawBaseItem* nextItem = item->nextTyped;
    item->reset();
    item->nextTyped = _storageTilesHead;
    _storageTilesHead = static_cast<PxDrawQuadsItem*>(item);
    item = nextItem;
  }
  for (PxDrawBaseItem* item = _headTriangles; item;) {
    PxDrawBaseItem* nextItem = item->nextTyped;
    item->reset();
    item->nextTyped = _storageTrianglesHead;
    _storageTrianglesHead = static_cast<PxDrawTrianglesItem*>(item);
    item = nextItem;
  }
  // All four must be cleared together: the batches are now in storage for any camera to take, and
  // a pointer kept here would reach into another camera's drawing.
  _currentDrawItem = nullptr;
  _headOfDrawStack = nullptr;
  _headTiles = nullptr;
  _headTriangles = nullptr;
}

void PxCamera::render() {
  // Leaves the batches in place; they stay in the stack until clearDrawStack.
  for (PxDrawBaseItem* item = _headOfDrawStack; item; item = item->next) item->render(*this);
}

void PxCamera::drawPixels(const PxFrame* frame, const std::shared_ptr<kit::BitmapData>& pixels,
                          const kit::Matrix& matrix, const kit::ColorTransform* transform,
                          std::optional<kit::BlendMode> blend, bool smoothing,
                          const std::shared_ptr<PxGraphicsShader>& shader) {
  if (PxG::renderBlit) {
    if (!buffer || !pixels) return;
    _helperMatrix = matrix;
    if (_useBlitMatrix) {
      // Zoomed out: the buffer is drawn larger than the view, so the view
      // matrix applies and the colour transform and blend do not.
      _helperMatrix.concat(_blitMatrix);
      buffer->draw(*pixels, _helperMatrix, nullptr, kit::BlendMode::Normal, nullptr, smoothing || antialiasing);
    } else {
      // The buffer begins at the view's corner, so the margins come off: with a margin of 160, a
      // picture at x 200 lands at 40.
      _helperMatrix.translate(-viewOffsetX, -viewOffsetY);
      buffer->draw(*pixels, _helperMatrix, transform, blend.value_or(kit::BlendMode::Normal), nullptr,
                   smoothing || antialiasing);
    }
    return;
  }
  if (frame) drawQuad(*frame, matrix, PxDrawQuadsItem::Look(transform, blend, smoothing, shader));
}

void PxCamera::copyPixels(const PxFrame* frame, const std::shared_ptr<kit::BitmapData>& pixels,
                          const kit::Rectangle* sourceRect, const kit::Point& destPoint,
                          const kit::ColorTransform* transform, std::optional<kit::BlendMode> blend, bool smoothing,
                          const std::shared_ptr<PxGraphicsShader>& shader) {
  if (PxG::renderBlit) {
    if (!buffer) return;
    if (pixels) {
      if (_useBlitMatrix) {
        _helperMatrix.identity();
        _helperMatrix.translate(destPoint.x, destPoint.y);
        _helperMatrix.concat(_blitMatrix);
        buffer->draw(*pixels, _helperMatrix, nullptr, kit::BlendMode::Normal, nullptr, smoothing || antialiasing);
      } else {
        // The margin is cut to whole pixels towards zero, 12.5 to 12 and -12.5 to -12, while
        // drawPixels subtracts it exactly.
        _helperPoint.x = destPoint.x - std::trunc(viewOffsetX);
        _helperPoint.y = destPoint.y - std::trunc(viewOffsetY);
        buffer->copyPixels(*pixels, sourceRect ? *sourceRect : pixels->rect(), _helperPoint, true);
      }
    } else if (frame) {
      const_cast<PxFrame*>(frame)->paint(buffer, destPoint, true);
    }
    return;
  }
  if (!frame || !frame->frame()) return;
  _helperMatrix.identity();
  _helperMatrix.translate(destPoint.x + frame->offset->x(), destPoint.y + frame->offset->y());
  drawQuad(*frame, _helperMatrix, PxDrawQuadsItem::Look(transform, blend, smoothing, shader));
}

// ---- display geometry ------------------------------------------------------------

void PxCamera::updateFlashOffset() {
  if (!_flashOffset) return;
  // Half the camera's size in window pixels, which puts flashSprite at the camera's centre.
  // updateScrollRect moves the content back by the same half, so set_angle turns the view about
  // its middle.
  _flashOffset->set(width_ * 0.5 * windowScaleX() * initialZoom, height_ * 0.5 * windowScaleY() * initialZoom);
}

void PxCamera::updateFlashSpritePosition() {
  if (!flashSprite || !_flashOffset) return;
  flashSprite->x = x_ * windowScaleX() + _flashOffset->x();
  flashSprite->y = y_ * windowScaleY() + _flashOffset->y();
}

void PxCamera::updateScrollRect() {
  if (!_scrollRect || !_scrollRect->scrollRect) return;
  // Uses initialZoom and not the current scale: zooming changes what is seen inside the rectangle,
  // never the area it takes up on the window.
  kit::Rectangle rect{0, 0, width_ * initialZoom * windowScaleX(), height_ * initialZoom * windowScaleY()};
  _scrollRect->scrollRect = rect;
  _scrollRect->x = -0.5 * rect.width;
  _scrollRect->y = -0.5 * rect.height;
}

void PxCamera::updateInternalSpritePositions() {
  if (PxG::renderBlit) {
    if (_flashBitmap) {
      // Stays at the corner because the margins were already taken off when drawing into the
      // buffer.
      _flashBitmap->x = 0;
      _flashBitmap->y = 0;
    }
    return;
  }
  if (!canvas) return;
  // Scaling grows the canvas from its corner, so it moves back by half the gain to hold the middle
  // still. With width 640, initialZoom 1, scaleX 2 and window scale 1, x is -320, and the middle
  // at 320 lands on -320 + 320 * 2 = 320.
  canvas->x = -0.5 * width_ * (scaleX - initialZoom) * windowScaleX();
  canvas->y = -0.5 * height_ * (scaleY - initialZoom) * windowScaleY();
  canvas->scaleX = totalScaleX;
  canvas->scaleY = totalScaleY;
}

}  // namespace pxe

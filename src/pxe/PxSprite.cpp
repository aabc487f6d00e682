/*
 * Shows one frame of a picture on a moving object, with scale, angle, flips, tint and clip. The
 * load methods end in set_frames, which counts the use of the graphic, picks the first frame and
 * resets size and origin. frame_ is the frame asked for and _frame the one drawn, which may be the
 * sprite's own clipped or painted copy. Flips and tint mark the sprite dirty, and
 * updateFramePixels then repaints framePixels. In tile mode draw sends a plain sprite through
 * drawQuads; otherwise it goes camera by camera through the overridable steps, which pass the
 * screen position along in _point.
 */
#include "pxe/PxSprite.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <typeinfo>

#include "platform/assets/Assets.h"
#include "platform/gfx/BitmapData.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxFrame.h"
#include "pxe/graphics/frames/PxFramesCollection.h"
#include "pxe/graphics/frames/PxImageFrame.h"
#include "pxe/graphics/frames/PxTileFrames.h"
#include "pxe/graphics/tile/PxGraphicsShader.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/util/PxColorTransformUtil.h"

namespace pxe {

namespace {

// Half the diagonal of a square of side 1, to 11 decimals: the radius that
// holds a frame at any rotation.
constexpr double kSqrt2 = 1.41421356237;

// Null means that no blend is set. That differs from setting the normal mode, since
// isSimpleRenderBlit accepts just an unset blend.
std::optional<kit::BlendMode> blendFromValue(const kit::Value& v) {
  if (v.isNull()) return std::nullopt;
  return static_cast<kit::BlendMode>(v.asInt());
}

}  // namespace

// Properties go through their setters, so a script that changes a flip or a colour also triggers
// the repaint; the plain fields further down are written directly.
KIT_BIND(PxSprite, PxObject, "pxe.PxSprite") {
  b.property("frame", &PxSprite::frame, &PxSprite::set_frame);
  b.property("frames", &PxSprite::frames, &PxSprite::set_frames);
  b.property("graphic", &PxSprite::graphic, &PxSprite::set_graphic);
  b.property("alpha", &PxSprite::alpha, &PxSprite::set_alpha);
  b.property("color", &PxSprite::color, &PxSprite::set_color);
  b.property("clipRect", &PxSprite::clipRect, &PxSprite::set_clipRect);
  b.property("flipX", &PxSprite::flipX, &PxSprite::set_flipX);
  b.property("flipY", &PxSprite::flipY, &PxSprite::set_flipY);
  b.property("antialiasing", &PxSprite::antialiasing, &PxSprite::set_antialiasing);
  b.property("useFramePixels", &PxSprite::useFramePixels, &PxSprite::set_useFramePixels);
  b.property("pixels", &PxSprite::pixels, &PxSprite::set_pixels);
  b.custom(
      "blend",
      [](const PxSprite& s) { return s.blend() ? kit::Value(static_cast<int>(*s.blend())) : kit::Value(); },
      [](PxSprite& s, const kit::Value& v) { s.set_blend(blendFromValue(v)); });
  b.field("dirty", &PxSprite::dirty);
  b.field("frameWidth", &PxSprite::frameWidth);
  b.field("frameHeight", &PxSprite::frameHeight);
  b.field("numFrames", &PxSprite::numFrames);
  b.field("bakedRotationAngle", &PxSprite::bakedRotationAngle);
  b.field("origin", &PxSprite::origin);
  b.field("offset", &PxSprite::offset);
  b.field("scale", &PxSprite::scale);
  b.field("useColorTransform", &PxSprite::useColorTransform);
  b.field("shader", &PxSprite::shader);
  b.method("loadGraphic", [](PxSprite& s, const std::vector<kit::Value>& a) {
    // Arguments left out read as a null value. It is static because the lambda returns a
    // reference, which has to outlive the call.
    auto arg = [&](size_t i) -> const kit::Value& {
      static const kit::Value none;
      return i < a.size() ? a[i] : none;
    };
    s.loadGraphic(PxGraphicAsset(arg(0)), arg(1).asBool(), arg(2).asInt(), arg(3).asInt(), arg(4).asBool(),
                  arg(5).isNull() ? std::string() : arg(5).asString());
    return kit::Value(std::static_pointer_cast<kit::Object>(s.shared_from_this()));
  });
  b.method("makeGraphic", [](PxSprite& s, const std::vector<kit::Value>& a) {
    auto arg = [&](size_t i) -> const kit::Value& {
      static const kit::Value none;
      return i < a.size() ? a[i] : none;
    };
    // A colour that is missing or not a number becomes opaque white.
    uint32_t color = arg(2).isNumber() ? static_cast<uint32_t>(arg(2).asInt()) : 0xFFFFFFFF;
    s.makeGraphic(arg(0).asInt(), arg(1).asInt(), color, arg(3).asBool(),
                  arg(4).isNull() ? std::string() : arg(4).asString());
    return kit::Value(std::static_pointer_cast<kit::Object>(s.shared_from_this()));
  });
  b.method("updateHitbox", &PxSprite::updateHitbox);
  b.method("centerOffsets", &PxSprite::centerOffsets);
  b.method("setGraphicSize", &PxSprite::setGraphicSize);
  b.method("resetHelpers", &PxSprite::resetHelpers);
  b.method("drawFrame", &PxSprite::drawFrame);
  b.method("updateColorTransform", &PxSprite::updateColorTransform);
}

// The points a draw reads, side by side so that one prefetchBlock covers them.
struct PxSprite::OwnParts {
  PxPoint offset, origin, scale, halfSize;
};

// One allocation for the points of both classes. The constructor hands PxObject a pointer to the
// first part and keeps one to the second; both share ownership of the whole block, so neither part
// can go before the other.
struct PxSprite::Block {
  PxObject::OwnPoints object;
  OwnParts sprite;
};

// A private frame with its rectangle and points stored next to it. ownFrame makes it at the first
// clip or painted copy, so a sprite that draws the atlas's frame goes without one.
struct PxSprite::FrameCopy {
  PxFrame frame{nullptr};
  PxRect frameRect;
  PxPoint frameOffset, frameSourceSize;
};

namespace {
std::atomic<int64_t> liveSprites{0};
}  // namespace

// Relaxed order is enough because the number is a mere tally: no other data is published through
// it.
int64_t PxSprite::liveCount() { return liveSprites.load(std::memory_order_relaxed); }

PxSprite::PxSprite(double x, double y, const PxGraphicAsset& simpleGraphic)
    : PxSprite(x, y, simpleGraphic, std::make_shared<Block>()) {}

// Until a graphic is loaded the box is 0 by 0. An empty asset skips the load and leaves it so.
PxSprite::PxSprite(double x, double y, const PxGraphicAsset& simpleGraphic, const std::shared_ptr<Block>& block)
    : PxObject(x, y, 0, 0, std::shared_ptr<OwnPoints>(block, &block->object)),
      spriteParts_(block, &block->sprite) {
  liveSprites.fetch_add(1, std::memory_order_relaxed);
  // PxObject's constructor ran its own initVars; the sprite's part follows.
  initSpriteVars();
  set_useFramePixels(PxG::renderBlit);
  if (!simpleGraphic.empty()) loadGraphic(simpleGraphic);
}

PxSprite::~PxSprite() {
  liveSprites.fetch_sub(1, std::memory_order_relaxed);
  // A sprite let go without destroy still gives its graphic's use back, so
  // that the graphic can leave the cache.
  if (graphic_) {
    // Moved out first, so that graphic_ is already null while the count drops, and the local
    // pointer keeps the graphic alive until set_useCount returns.
    auto old = std::move(graphic_);
    old->set_useCount(old->useCount() - 1);
  }
}

void PxSprite::initVars() {
  PxObject::initVars();
  initSpriteVars();
}

// Hands out the same storage on each call, so a new copy overwrites the one before it. The result
// shares ownership of the whole FrameCopy, which keeps the frame's parts alive with it.
std::shared_ptr<PxFrame> PxSprite::ownFrame() {
  if (!frameCopy_) frameCopy_ = std::make_shared<FrameCopy>();
  FrameCopy& own = *frameCopy_;
  own.frame.useResidentParts(frameCopy_, own.frameRect, own.frameOffset, own.frameSourceSize);
  return std::shared_ptr<PxFrame>(frameCopy_, &own.frame);
}

// Tells the sprite's own copy from an atlas frame by address. Other sprites may show the atlas's
// frame, so set_frames and destroy call destroy on _frame only when this is true.
bool PxSprite::drawsOwnCopy() const { return frameCopy_ && _frame.get() == &frameCopy_->frame; }

// Marks the animation as given up, unlike reset, which makes the slot ready for use again. From
// here on frameIndex answers -1 while no controller is set.
PxSprite::AnimationSlot& PxSprite::AnimationSlot::operator=(std::nullptr_t) {
  controller_ = nullptr;
  gone_ = true;
  return *this;
}

void PxSprite::AnimationSlot::reset() {
  controller_ = nullptr;
  shownIndex_ = -1;
  gone_ = false;
}

int PxSprite::AnimationSlot::frameIndex() const {
  if (controller_) return controller_->frameIndex();
  return gone_ ? -1 : shownIndex_;
}

// Builds the controller from the index on show, so that creating one late does not change the
// picture.
void PxSprite::AnimationSlot::make() const {
  controller_ = std::make_shared<PxAnimationController>(sprite_, shownIndex_);
}

void PxSprite::initSpriteVars() {
  animation.reset();
  _flashPoint = {};
  _flashRect = {};
  _flashRect2 = {};
  _flashPointZero = {};
  // Finds null handles on the first run. When a subclass runs initVars again, the old handles are
  // put back before the same storage is given out with fresh values.
  for (auto* p : {&offset, &origin, &scale, &_halfSize})
    if (*p) (*p)->put();
  OwnParts& own = *spriteParts_;
  offset = PxPoint::resident(spriteParts_, own.offset, 0, 0);
  origin = PxPoint::resident(spriteParts_, own.origin, 0, 0);
  scale = PxPoint::resident(spriteParts_, own.scale, 1, 1);
  _halfSize = PxPoint::resident(spriteParts_, own.halfSize, 0, 0);
  _matrix.identity();
  colorTransform = kit::ColorTransform();
}

// ---- loading --------------------------------------------------------------------

void PxSprite::loadDefaultGraphic() {
  // A missing default picture is reported once (by the cache), not on every
  // draw of every empty sprite.
  static std::optional<std::filesystem::path> missingUnder;
  // Keyed by the asset root and shared by all sprites: a changed root earns the picture a new try.
  if (_frame || missingUnder == kit::Assets::root()) return;
  loadGraphic(DEFAULT_GRAPHIC);
  // Noted only when the file is absent. A load that failed for another reason is tried again.
  if (!_frame && !kit::Assets::exists(DEFAULT_GRAPHIC)) missingUnder = kit::Assets::root();
}

PxSprite& PxSprite::loadGraphic(const PxGraphicAsset& graphic, bool animated, int frameWidth_, int frameHeight_,
                                bool unique, const std::string& key) {
  auto g = PxG::bitmap ? PxG::bitmap->add(graphic, unique, key) : nullptr;
  // Without a bitmap cache or a usable graphic the sprite keeps what it showed before.
  if (!g) return *this;
  // Without a given width an animated sheet is cut into squares of its shorter side: a 128 by 32
  // strip gives frames of 32 by 32. A picture that is not animated is used whole, and the sizes
  // passed in play no part.
  if (frameWidth_ == 0) frameWidth_ = animated ? std::min(g->width, g->height) : g->width;
  if (!animated) {
    set_frames(g->imageFrame());
    return *this;
  }
  // A given width sets the height too, limited by the sheet: width 16 on a 128 by 32 sheet gives
  // 16 by 16.
  if (frameHeight_ == 0) frameHeight_ = std::min(frameWidth_, g->height);
  set_frames(PxTileFrames::fromGraphic(g, PxPoint::get(frameWidth_, frameHeight_)));
  return *this;
}

PxSprite& PxSprite::loadGraphicFromSprite(PxSprite& sprite) {
  // Has to come first: set_frames resets the size to the frame and clears bakedRotationAngle, so
  // those values are copied after it. The frames collection is shared with the other sprite, not
  // duplicated.
  set_frames(sprite.frames());
  bakedRotationAngle = sprite.bakedRotationAngle;
  if (bakedRotationAngle > 0) {
    set_width(sprite.width());
    set_height(sprite.height());
    centerOffsets();
  }
  set_antialiasing(sprite.antialiasing());
  if (animation && sprite.animation) animation->copyFrom(*sprite.animation);
  graphicLoaded();
  // Last, because set_clipRect picks the frame again from the animation's current index, which the
  // copied animation may have changed.
  set_clipRect(sprite.clipRect());
  return *this;
}

PxSprite& PxSprite::makeGraphic(int width, int height, uint32_t color, bool unique, const std::string& key) {
  auto g = PxG::bitmap ? PxG::bitmap->create(width, height, color, unique, key) : nullptr;
  if (g) set_frames(g->imageFrame());
  return *this;
}

// Stretches a picture of one pixel. For 200 by 50 the scale becomes 200 and 50, and updateHitbox
// then makes the box 200 by 50. Sizes below 1 are raised to 1, since setGraphicSize reads a
// smaller value as a side to be derived.
PxSprite& PxSprite::makeSolid(int width, int height, uint32_t color) {
  makeGraphic(1, 1, color);
  setGraphicSize(std::max(1, width), std::max(1, height));
  updateHitbox();
  return *this;
}

// The new graphic is counted before the old one is released. Setting the same graphic again skips
// both steps, so its count never dips on the way.
std::shared_ptr<PxGraphic> PxSprite::set_graphic(std::shared_ptr<PxGraphic> value) {
  auto old = graphic_;
  if (value && value != old) value->set_useCount(value->useCount() + 1);
  if (old && old != value) old->set_useCount(old->useCount() - 1);
  graphic_ = std::move(value);
  return graphic_;
}

std::shared_ptr<PxFramesCollection> PxSprite::set_frames(std::shared_ptr<PxFramesCollection> value) {
  PxAnimationController* controller = animation.made();
  // The old animations refer to frames of the old collection, so they go before it is replaced.
  if (controller) controller->destroyAnimations();
  if (value) {
    set_graphic(value->parent());
    frames_ = value;
    if (value->frames.empty()) {
      // Nothing to show: the next draw falls back to the default picture.
      frame_ = nullptr;
      // Asked before _frame is cleared, because drawsOwnCopy compares that very pointer.
      if (drawsOwnCopy()) _frame->destroy();
      _frame = nullptr;
    } else {
      set_frame(value->frames.front());
    }
    numFrames = value->numFrames();
    // Runs after the first frame is set, since the hitbox and origin come from its size.
    resetHelpers();
    bakedRotationAngle = 0;
    if (controller) {
      controller->set_frameIndex(0);
    } else if (animation && numFrames > 0) {
      // What the controller's set_frameIndex(0) would show, without one (a
      // controller made meanwhile starts from the frame shown).
      animation.framesShown();
      set_frame(value->getByIndex(0));
    }
    // Called last, so that an override of the hook finds graphic, frames, size and shown frame in
    // place.
    graphicLoaded();
  } else {
    // Cleared before set_frame(nullptr), which would otherwise fall back to the first frame of the
    // old collection.
    frames_ = nullptr;
    set_frame(nullptr);
    set_graphic(nullptr);
  }
  return value;
}

// Fractions of the source size are dropped. _halfSize is built from the whole numbers, so it
// equals the centred origin set by resetHelpers exactly, and boxOnScreen can compare the two with
// a plain test.
void PxSprite::takeFrameSize(const PxFrame& f) {
  frameWidth = static_cast<int>(f.sourceSize->x());
  frameHeight = static_cast<int>(f.sourceSize->y());
  _halfSize->assign(0.5 * frameWidth, 0.5 * frameHeight);
  _flashRect = kit::Rectangle{0, 0, double(frameWidth), double(frameHeight)};
}

// Also serves to refresh the current frame: invalidateFramePixels and set_useFramePixels pass
// frame_ itself to drop a painted copy and cut the clip anew. Null falls back to the first frame
// of the collection; with no frames to fall back on it returns early and leaves _frame as it was.
std::shared_ptr<PxFrame> PxSprite::set_frame(std::shared_ptr<PxFrame> value) {
  frame_ = std::move(value);
  if (frame_) {
    takeFrameSize(*frame_);
  } else if (frames_ && !frames_->frames.empty() && numFrames >= 1) {
    frame_ = frames_->frames.front();
  } else {
    return nullptr;
  }
  dirty = true;
  // The copy was painted from the old look. While it exists updateFramePixels returns without
  // painting, so it has to go before a new one can be made.
  if (PxG::renderTile && _frameGraphic) {
    _frameGraphic->destroy();
    _frameGraphic = nullptr;
  }
  // The atlas's frame is drawn as it is; a clip cuts a copy of the sprite's own.
  if (clipRect_)
    _frame = frame_->clipTo(clipRect_, ownFrame());
  else
    _frame = frame_;
  return frame_;
}

// ---- size ------------------------------------------------------------------------

void PxSprite::resetHelpers() {
  if (frame_) takeFrameSize(*frame_);
  set_width(frameWidth);
  set_height(frameHeight);
  _flashRect2.x = 0;
  _flashRect2.y = 0;
  if (graphic_) {
    _flashRect2.width = graphic_->width;
    _flashRect2.height = graphic_->height;
  }
  origin->set(frameWidth * 0.5, frameHeight * 0.5);
  // Blit mode draws from framePixels, so they are painted right away.
  if (PxG::renderBlit) {
    dirty = true;
    updateFramePixels();
  }
}

// Fits the box to the scaled picture. For a frame 100 wide at scale 2 the width becomes 200, the
// offset -0.5 * (200 - 100) = -50 and the origin 50; drawing then covers x to x + 200. The
// absolute value keeps the size positive for a negative scale.
void PxSprite::updateHitbox() {
  set_width(std::fabs(scale->x()) * frameWidth);
  set_height(std::fabs(scale->y()) * frameHeight);
  offset->set(-0.5 * (width() - frameWidth), -0.5 * (height() - frameHeight));
  origin->set(frameWidth * 0.5, frameHeight * 0.5);
}

// Centres the unscaled frame on the hitbox. A frame 100 wide over a box of 60 gets an offset of
// 20, which draws the picture 20 further left; adjustPosition adds the same 20 to x, so the
// picture stays in place and the box moves.
void PxSprite::centerOffsets(bool adjustPosition) {
  offset->set((frameWidth - width()) * 0.5, (frameHeight - height()) * 0.5);
  if (adjustPosition) {
    set_x(x() + offset->x());
    set_y(y() + offset->y());
  }
}

// Changes the scale only; the hitbox follows when updateHitbox is called, as makeSolid does.
void PxSprite::setGraphicSize(int w, int h) {
  // Without a frame there is no size to scale from: an infinite or NaN scale
  // would follow the sprite into every later measure of it.
  if ((w < 1 && h < 1) || frameWidth <= 0 || frameHeight <= 0) return;
  double xScale = double(w) / frameWidth;
  double yScale = double(h) / frameHeight;
  scale->set(xScale, yScale);
  // A side below 1 takes the scale of the other and so keeps the proportions: 200 by 0 on a 100 by
  // 50 frame gives scale 2 on both axes, a picture of 200 by 100.
  if (w < 1) {
    scale->set_x(yScale);
  } else if (h < 1) {
    scale->set_y(xScale);
  }
}

// Measures from the frame's size, where getMidpoint uses the hitbox; scale and offset play no
// part.
std::shared_ptr<PxPoint> PxSprite::getGraphicMidpoint(std::shared_ptr<PxPoint> point) {
  if (!point) point = PxPoint::get();
  point->set(x() + frameWidth * 0.5, y() + frameHeight * 0.5);
  return point;
}

// ---- drawing -----------------------------------------------------------------------

bool PxSprite::requestedFlipX() const {
  const PxAnimationController* controller = animation.made();
  const PxAnimation* anim = controller ? controller->curAnim().get() : nullptr;
  // Two flips cancel out: a flipped sprite playing a flipped animation is shown unflipped.
  return flipX_ != (anim && anim->flipX);
}

bool PxSprite::requestedFlipY() const {
  const PxAnimationController* controller = animation.made();
  const PxAnimation* anim = controller ? controller->curAnim().get() : nullptr;
  return flipY_ != (anim && anim->flipY);
}

// Adds the flip stored in the frame itself. It helps updateFramePixels choose a paint path, while
// the requested flip is what the frame's methods are given, as they add their own.
bool PxSprite::effectiveFlipX() const { return requestedFlipX() != (_frame && _frame->flipX); }

bool PxSprite::effectiveFlipY() const { return requestedFlipY() != (_frame && _frame->flipY); }

void PxSprite::invalidateFramePixels() {
  dirty = true;
  // Tile mode draws the painted copy until the frame is assigned again; a
  // new look needs a new copy.
  if (PxG::renderTile && _frameGraphic) set_frame(frame_);
}

namespace {

// The camera list a draw goes through: the object's own, or the default one
// (which the group being drawn keeps alive).
const PxCameraList* drawnCameras(const PxBasic& object) {
  const PxCameraListPtr& own = object.ownCameras();
  return own ? own.get() : PxCamera::_defaultCameras.get();
}

bool viewShows(const PxCamera& camera, double x, double y, double w, double h) {
  return x + w > camera.viewOffsetX && x < camera.viewOffsetWidth && y + h > camera.viewOffsetY &&
         y < camera.viewOffsetHeight;
}

}  // namespace

// Leaves early for a sprite with nothing to show, and repaints a dirty one before the camera loop,
// so that the cameras share one set of pixels.
void PxSprite::draw() {
  checkEmptyFrame();
  if (alpha_ == 0 || !_frame || _frame->type == PxFrameType::EMPTY) return;
  if (PxG::renderTile && isPlainSprite()) {
    // Nothing overrides calcFrame, which in tile mode paints only for a
    // sprite that draws its painted pixels.
    if (dirty && useFramePixels_) PxSprite::calcFrame(true);
    if (const PxCameraList* cams = drawnCameras(*this)) drawQuads(*cams);
    return;
  }
  if (dirty) calcFrame(useFramePixels_);
  const PxCameraList* cams = drawnCameras(*this);
  if (!cams) return;
  // This handle owns nothing, so _point has to stay in place for the whole loop.
  const std::shared_ptr<PxPoint> screen = pointHandle();
  // By index and while the list stays the drawn one: a draw hook that gives
  // this sprite other cameras ends the loop instead of reading a freed list.
  for (size_t i = 0; i < cams->size() && cams == drawnCameras(*this); ++i) {
    const std::shared_ptr<PxCamera>& camera = (*cams)[i];
    if (!camera || !camera->visible() || !camera->exists()) continue;
    if (!isOnScreen(camera)) continue;
    // Comes after isOnScreen, which writes its own corner into _point. An override of
    // getScreenPosition has to fill the point it is given, because drawSimple and drawComplex read
    // _point.
    getScreenPosition(screen, camera)->subtractPoint(offset);
    if (isSimpleRender(camera)) {
      drawSimple(camera);
    } else {
      drawComplex(camera);
    }
  }
}

inline bool PxSprite::isPlainSprite() const {
  // The type of an object never changes; ask once.
  if (plainSprite_ < 0) plainSprite_ = typeid(*this) == typeid(PxSprite) ? 1 : 0;
  // Only the exact class qualifies: a subclass may override a step that drawQuads has built in, so
  // it takes the longer path.
  return plainSprite_ == 1;
}

// Gives the box before scrolling, so that one result serves several cameras. For a centred 100 by
// 60 frame at scale 1 and an angle of 45, the radii are 50 and 30, the larger gives 50 * 1.414 =
// 70.7, and the square is about 141.4 on a side.
inline PxSprite::Box PxSprite::boxOnScreen() const {
  Box box;
  box.left = x_ - offset->x();
  box.top = y_ - offset->y();
  const PxPoint& sc = *scale;
  // Prerotated frames already contain the turn, so their plain size is enough.
  if ((angle_ == 0 || bakedRotationAngle > 0) && sc.x() == 1 && sc.y() == 1) {
    box.width = frameWidth;
    box.height = frameHeight;
    return box;
  }
  // Turned or scaled: the square that holds the frame at any rotation about
  // the origin.
  const PxPoint& pivot = *origin;
  double radiusX = _halfSize->x(), radiusY = _halfSize->y();
  // With the pivot off centre the farther edge counts: pivot 20 in a width of 100 gives max(80,
  // 20) = 80.
  if (pivot.x() != radiusX) radiusX = std::max(std::fabs(frameWidth - pivot.x()), std::fabs(pivot.x()));
  if (pivot.y() != radiusY) radiusY = std::max(std::fabs(frameHeight - pivot.y()), std::fabs(pivot.y()));
  radiusX *= std::fabs(sc.x());
  radiusY *= std::fabs(sc.y());
  box.turned = true;
  box.pivotX = pivot.x();
  box.pivotY = pivot.y();
  box.radius = std::max(radiusX, radiusY) * kSqrt2;
  box.width = box.height = 2 * box.radius;
  return box;
}

inline kit::Point PxSprite::Box::at(double scrollX, double scrollY) const {
  const double minX = left - scrollX, minY = top - scrollY;
  if (!turned) return {minX, minY};
  // The square is centred on the pivot, so its corner lies one radius up and left of it.
  return {minX + pivotX - radius, minY + pivotY - radius};
}

inline bool PxSprite::Box::shownOn(const PxCamera& camera, double scrollX, double scrollY) const {
  const kit::Point p = at(scrollX, scrollY);
  return viewShows(camera, p.x, p.y, width, height);
}

inline void PxSprite::drawQuads(const PxCameraList& cams) {
  // draw() for a sprite of this very class in tile mode, where nothing
  // overrides the steps: what does not depend on the camera (the box that
  // isOnScreen tests and the matrix, both before the scroll moves them) is
  // worked out once, and the screen position stays in locals.
  const PxPoint& off = *offset;
  const PxPoint& factor = *scrollFactor;
  const PxPoint& pivot = *origin;
  const Box box = boxOnScreen();
  double x = x_, y = y_;
  // Rounded before the scroll is taken off, in the same order as getScreenPosition.
  if (pixelPerfectPosition) x = std::floor(x), y = std::floor(y);
  PxMatrix local;
  bool localReady = false;
  std::optional<PxDrawQuadsItem::Look> look;
  for (const std::shared_ptr<PxCamera>& camera : cams) {
    if (!camera || !camera->visible() || !camera->exists()) continue;
    const PxPoint& scroll = *camera->scroll;
    if (!box.shownOn(*camera, factor.x() * scroll.x(), factor.y() * scroll.y())) continue;
    // placeMatrix has moved _matrix for the camera before, so the next one starts again from the
    // kept copy.
    if (localReady) {
      _matrix = local;
    } else {
      prepareFrameMatrix();
      local = _matrix;
      localReady = true;
    }
    // getScreenPosition, less the offset, plus the origin.
    placeMatrix(*camera, x - scroll.x() * factor.x() - off.x() + pivot.x(),
                y - scroll.y() * factor.y() - off.y() + pivot.y());
    // Built for the first camera that shows the sprite and reused for the rest; a sprite outside
    // every view never pays for it.
    if (!look) look.emplace(drawnColorTransform(), blend_, antialiasing_, shader);
    camera->drawQuad(*_frame, _matrix, *look);
  }
}

// Tests the drawn picture with its offset, scale and turn, where PxObject tests the hitbox. The
// corner replaces whatever screen position _point held.
bool PxSprite::isOnScreen(const std::shared_ptr<PxCamera>& cameraArg) {
  const PxCamera* camera = cameraArg ? cameraArg.get() : PxG::camera.get();
  if (!camera) return false;
  const Box box = boxOnScreen();
  const kit::Point p = box.at(scrollFactor->x() * camera->scroll->x(), scrollFactor->y() * camera->scroll->y());
  _point->assign(p.x, p.y);
  return viewShows(*camera, _point->x(), _point->y(), box.width, box.height);
}

bool PxSprite::isSimpleRender(const std::shared_ptr<PxCamera>& camera) {
  return PxG::renderTile ? false : isSimpleRenderBlit(camera);
}

// A straight pixel copy can show neither a turn nor a scale nor a blend, so each of these rules it
// out. Without a camera, as in stamp, the sprite's own pixel setting decides, and an unset one
// counts as false.
bool PxSprite::isSimpleRenderBlit(const std::shared_ptr<PxCamera>& camera) {
  bool pixelPerfect = camera ? isPixelPerfectRender(camera) : pixelPerfectRender.value_or(false);
  return (angle() == 0 || bakedRotationAngle > 0) && scale->x() == 1 && scale->y() == 1 && !blend_ && pixelPerfect;
}

void PxSprite::drawSimple(const std::shared_ptr<PxCamera>& camera) {
  // _point holds the position that draw worked out for this camera, already less the offset.
  if (isPixelPerfectRender(camera)) _point->assign(std::floor(_point->x()), std::floor(_point->y()));
  _flashPoint = kit::Point{_point->x(), _point->y()};
  camera->copyPixels(_frame.get(), framePixels, &_flashRect, _flashPoint, drawnColorTransform(), blend_,
                     antialiasing_);
}

// Builds the part of the matrix that no camera affects. The origin is moved to zero first, so that
// scaling and turning happen around it; placeMatrix brings it back together with the screen
// position.
inline void PxSprite::prepareFrameMatrix() {
  const PxAnimation* anim = animation ? animation->curAnim().get() : nullptr;
  const bool animFlipX = anim && anim->flipX, animFlipY = anim && anim->flipY;
  // The frame adds its own flips to the ones asked for.
  _frame->prepareMatrix(_matrix, PxFrameAngle::ANGLE_0, flipX_ != animFlipX, flipY_ != animFlipY);
  const PxPoint& pivot = *origin;
  _matrix.translate(-pivot.x(), -pivot.y());
  _matrix.scale(scale->x(), scale->y());
  // A prerotated frame shows the angle by itself; turning it here would apply the angle twice.
  if (bakedRotationAngle <= 0) {
    // Sine and cosine are kept until set_angle reports a new angle, so a still sprite does not
    // work them out on each draw.
    if (_angleChanged) {
      double radians = angle_ * (std::numbers::pi / 180);
      _sinAngle = std::sin(radians);
      _cosAngle = std::cos(radians);
      _angleChanged = false;
    }
    if (angle_ != 0) _matrix.rotateWithTrig(_cosAngle, _sinAngle);
  }
}

inline void PxSprite::placeMatrix(const PxCamera& camera, double x, double y) {
  _matrix.translate(x, y);
  // isPixelPerfectRender, without a camera pointer.
  if (pixelPerfectRender ? *pixelPerfectRender : camera.pixelPerfectRender) {
    _matrix.tx = std::floor(_matrix.tx);
    _matrix.ty = std::floor(_matrix.ty);
  }
}

void PxSprite::drawComplex(const std::shared_ptr<PxCamera>& camera) {
  prepareFrameMatrix();
  // Gives back the origin that prepareFrameMatrix took out. _point is changed by this and no
  // longer holds the bare screen position afterwards.
  _point->assign(_point->x() + origin->x(), _point->y() + origin->y());
  placeMatrix(*camera, _point->x(), _point->y());
  camera->drawPixels(_frame.get(), framePixels, _matrix, drawnColorTransform(), blend_, antialiasing_, shader);
}

// Turns the colour bytes into factors from 0 to 1: 0xFF8000 gives red 1, green 128 / 255, about
// 0.502, and blue 0. The tint is painted into framePixels, so those have to be made anew.
void PxSprite::updateColorTransform() {
  useColorTransform = alpha_ != 1 || color_ != 0x00FFFFFF;
  if (useColorTransform) {
    PxColorTransformUtil::setMultipliers(colorTransform, ((color_ >> 16) & 0xFF) / 255.0,
                                         ((color_ >> 8) & 0xFF) / 255.0, (color_ & 0xFF) / 255.0, alpha_);
  } else {
    PxColorTransformUtil::setMultipliers(colorTransform, 1, 1, 1, 1);
  }
  invalidateFramePixels();
}

double PxSprite::set_alpha(double value) {
  if (value == alpha_) return value;
  // Out of range values are limited, so the result can differ from the argument: 1.5 is stored and
  // returned as 1.
  alpha_ = std::clamp(value, 0.0, 1.0);
  updateColorTransform();
  return alpha_;
}

uint32_t PxSprite::set_color(uint32_t value) {
  if (value == color_) return value;
  color_ = value;
  updateColorTransform();
  return color_;
}

std::optional<kit::BlendMode> PxSprite::set_blend(std::optional<kit::BlendMode> value) { return blend_ = value; }

bool PxSprite::set_flipX(bool value) {
  if (value == flipX_) return value;
  flipX_ = value;
  invalidateFramePixels();
  return value;
}

bool PxSprite::set_flipY(bool value) {
  if (value == flipY_) return value;
  flipY_ = value;
  invalidateFramePixels();
  return value;
}

bool PxSprite::set_antialiasing(bool value) { return antialiasing_ = value; }

// Rounds the caller's own rectangle in place, halves upwards: 2.5 becomes 3 and -2.5 becomes -2.
// The frame is cut at this moment, so later changes inside the rectangle take effect once it is
// set again.
std::shared_ptr<PxRect> PxSprite::set_clipRect(std::shared_ptr<PxRect> rect) {
  if (rect) {
    rect->x = std::floor(rect->x + 0.5);
    rect->y = std::floor(rect->y + 0.5);
    rect->width = std::floor(rect->width + 0.5);
    rect->height = std::floor(rect->height + 0.5);
  }
  clipRect_ = rect;
  if (frames_) {
    const int index = animation.frameIndex();
    // Setting the frame again makes the new cut, or returns to the atlas's frame when the clip is
    // removed. An index outside the collection passes null, which makes set_frame fall back to the
    // first frame.
    set_frame(index >= 0 && index < frames_->numFrames() ? frames_->frames[index] : nullptr);
  }
  return rect;
}

bool PxSprite::set_useFramePixels(bool value) {
  // Blit mode draws from painted pixels, so the choice is overruled there and the call returns
  // true whatever was asked.
  if (PxG::renderBlit) {
    useFramePixels_ = true;
    return true;
  }
  if (value == useFramePixels_) return value;
  useFramePixels_ = value;
  // Drops the old painted copy and marks the sprite dirty, so that the paint below starts from the
  // real frame.
  set_frame(frame_);
  if (value) updateFramePixels();
  return value;
}

double PxSprite::set_angle(double value) {
  // The motion step sets the angle on each update, so an unchanged one leaves here with the kept
  // sine and cosine still valid.
  if (value == angle()) return PxObject::set_angle(value);
  PxObject::set_angle(value);
  _angleChanged = true;
  // Only a prerotated animation shows the angle; anything else playing
  // steps in its own update.
  if (auto* controller = animation.made(); controller && controller->turnsWithAngle()) controller->update(0);
  return value;
}

void PxSprite::calcFrame(bool evenInTileMode) {
  checkEmptyFrame();
  // Tile mode draws straight from the atlas, so nothing is painted unless the caller insists; the
  // sprite then stays dirty.
  if (PxG::renderTile && !evenInTileMode) return;
  updateFramePixels();
}

// Blit mode repaints when forced or dirty. Tile mode insists on pixels through calcFrame(true),
// which stamp depends on, as it reads the brush's framePixels right after.
void PxSprite::drawFrame(bool force) {
  if (PxG::renderBlit) {
    if (!force && !dirty) return;
    dirty = true;
    calcFrame();
  } else {
    dirty = true;
    calcFrame(true);
  }
}

std::shared_ptr<kit::BitmapData> PxSprite::updateFramePixels() {
  if (!_frame || !dirty) return framePixels;
  // The painted copy still matches the look, because set_frame destroys it when something changes,
  // so clearing the flag is enough.
  if (PxG::renderTile && _frameGraphic) {
    dirty = false;
    return framePixels;
  }
  // Without flips a regular frame can be copied as it is; the other path turns or mirrors it while
  // painting.
  if (!effectiveFlipX() && !effectiveFlipY() && _frame->type == PxFrameType::REGULAR) {
    framePixels = _frame->paint(framePixels, _flashPointZero, false, true);
  } else {
    // The frame adds its own flips to the ones asked for.
    framePixels = _frame->paintRotatedAndFlipped(framePixels, _flashPointZero, PxFrameAngle::ANGLE_0,
                                                 requestedFlipX(), requestedFlipY(), false, true);
  }
  // After the paint, so that the tint acts on the frame's fresh pixels.
  if (useColorTransform && framePixels) framePixels->colorTransform(_flashRect, colorTransform);
  // In tile mode the painted pixels are wrapped in a graphic of their own and _frame is pointed at
  // it, so cameras draw the painted look. If _frame was a clipped copy in the same storage, it has
  // been painted by now and may be overwritten.
  if (PxG::renderTile && useFramePixels_ && framePixels) {
    if (_frameGraphic) _frameGraphic->destroy();
    _frameGraphic = PxGraphic::fromBitmapData(framePixels, false, {}, false);
    if (_frameGraphic) {
      if (auto image = _frameGraphic->imageFrame(); image && image->frame()) _frame = image->frame()->copyTo(ownFrame());
    }
  }
  dirty = false;
  return framePixels;
}

std::shared_ptr<kit::BitmapData> PxSprite::get_pixels() const { return graphic_ ? graphic_->bitmap() : nullptr; }

// A bitmap already in the cache keeps its key and its graphic; a new one is added under a unique
// key. Without a bitmap or a cache nothing changes.
std::shared_ptr<kit::BitmapData> PxSprite::set_pixels(std::shared_ptr<kit::BitmapData> bitmap) {
  if (!bitmap || !PxG::bitmap) return bitmap;
  std::string key = PxG::bitmap->findKeyForBitmap(bitmap);
  if (key.empty()) {
    key = PxG::bitmap->getUniqueKey();
    set_graphic(PxG::bitmap->add(bitmap, false, key));
  } else {
    set_graphic(PxG::bitmap->get(key));
  }
  if (graphic_) set_frames(graphic_->imageFrame());
  return bitmap;
}

// Paints the brush into the bitmap of this sprite's graphic, so other sprites that use the same
// graphic show the stamp too. Throws when either sprite has no graphic.
void PxSprite::stamp(PxSprite& brush, int x, int y) {
  brush.drawFrame();
  if (!graphic_ || !brush.graphic()) throw std::runtime_error("Cannot stamp to or from a PxSprite with no graphics.");
  auto source = brush.framePixels;
  auto target = graphic_->bitmap();
  if (!source || !target || !frame_) return;
  // The target position counts from the current frame's place in the graphic: with a frame at x
  // 64, an x of 5 lands on 69.
  const PxRect& at = *frame_->frame();
  if (isSimpleRenderBlit()) {
    _flashPoint = kit::Point{x + at.x, y + at.y};
    _flashRect2.width = source->width();
    _flashRect2.height = source->height();
    target->copyPixels(*source, _flashRect2, _flashPoint, true);
    // _flashRect2 was borrowed as the source area; this returns it to the size of the whole
    // graphic, as resetHelpers leaves it.
    _flashRect2.width = target->width();
    _flashRect2.height = target->height();
  } else {
    // The same order as in drawing: origin to zero, scale, turn, then the origin back along with
    // the target position.
    _matrix.identity();
    _matrix.translate(-brush.origin->x(), -brush.origin->y());
    _matrix.scale(brush.scale->x(), brush.scale->y());
    if (brush.angle() != 0) _matrix.rotate(brush.angle() * std::numbers::pi / 180);
    _matrix.translate(x + at.x + brush.origin->x(), y + at.y + brush.origin->y());
    target->draw(*source, _matrix, nullptr, brush.blend().value_or(kit::BlendMode::Normal), nullptr,
                 brush.antialiasing());
  }
  // The graphic has changed under the painted pixels, so blit mode paints them again.
  if (PxG::renderBlit) {
    dirty = true;
    calcFrame();
  }
}

// ---- lifecycle ----------------------------------------------------------------------

std::shared_ptr<PxSprite> PxSprite::clone() {
  // The copy is a plain PxSprite and takes what loadGraphicFromSprite carries over; position,
  // scale, colour and alpha start at their defaults.
  auto copy = std::make_shared<PxSprite>();
  copy->loadGraphicFromSprite(*this);
  return copy;
}

void PxSprite::update(double elapsed) {
  // Motion comes first, so the animation steps with this update's angle and position already set.
  PxObject::update(elapsed);
  if (auto* controller = animation.made()) controller->update(elapsed);
}

void PxSprite::prefetch(PrefetchFor walk) const {
  PxObject::prefetch(walk);
  // The points a draw reads; an update reads none of them.
  if (walk == PrefetchFor::Draw) prefetchBlock(spriteParts_.get(), sizeof(OwnParts));
  // The controller's current animation is read through it: prefetchLinked
  // asks for that once the controller has come. A draw reads nothing else
  // of the controller. A sprite that has none yet is not given one here.
  const PxAnimationController* controller = animation.made();
  if (!controller) return;
  if (walk == PrefetchFor::Draw)
    prefetchBlock(&controller->curAnim(), sizeof(controller->curAnim()));
  else
    prefetchBlock(controller, sizeof(PxAnimationController));
}

void PxSprite::prefetchLinked(PrefetchFor walk) const {
  // The current animation: an update steps it, a draw reads its flips alone.
  const PxAnimationController* controller = animation.made();
  const PxAnimation* current = controller ? controller->curAnim().get() : nullptr;
  if (!current) return;
  if (walk == PrefetchFor::Draw)
    prefetchBlock(&current->flipX, sizeof(current->flipX));
  else
    prefetchBlock(current, sizeof(PxAnimation));
}

void PxSprite::updateAnimation(double elapsed) {
  if (auto* controller = animation.made()) controller->update(elapsed);
}

void PxSprite::destroy() {
  PxObject::destroy();
  if (auto* controller = animation.made()) controller->destroy();
  // Given up before set_frames(nullptr) below, which would otherwise reach the destroyed
  // controller.
  animation = nullptr;
  for (auto* p : {&offset, &origin, &scale, &_halfSize}) {
    if (*p) (*p)->put();
    *p = nullptr;
  }
  if (framePixels) framePixels->dispose();
  framePixels = nullptr;
  _flashPoint = {};
  _flashRect = {};
  _flashRect2 = {};
  _flashPointZero = {};
  _matrix.identity();
  colorTransform = kit::ColorTransform();
  set_blend(std::nullopt);
  // Works without the points that were just put back: with frames_ cleared, set_frame(nullptr)
  // returns before it would measure a frame. The graphic's use is given back here, so the
  // destructor finds none to release a second time.
  set_frames(nullptr);
  set_graphic(nullptr);
  // set_frames(nullptr) does not touch _frame, so it is let go here, and destroyed only if it is
  // the sprite's own copy.
  if (drawsOwnCopy()) _frame->destroy();
  _frame = nullptr;
  if (_frameGraphic) _frameGraphic->destroy();
  _frameGraphic = nullptr;
  shader = nullptr;
}

}  // namespace pxe

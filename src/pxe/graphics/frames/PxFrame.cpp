/*
 * Places a picture stored in a shared bitmap back into its logical, untrimmed size, and paints,
 * clips, copies and sorts such pictures. set_frame keeps the stored rectangle and derives its
 * fractions of the bitmap; cacheFrameMatrix then turns rectangle, angle and offset into two cached
 * matrices, to which the prepare methods add a requested turn and mirroring. Changing the
 * rectangle, angle or offset does not rebuild those matrices, so cacheFrameMatrix has to follow.
 * Painting and clipping overwrite the frame's scratch members, and rectangles and points come from
 * pools and go back to them.
 */
#include "pxe/graphics/frames/PxFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Parse.h"
#include "platform/gfx/BitmapData.h"
#include "pxe/PxG.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"
#include "pxe/util/PxDestroyUtil.h"

namespace pxe {

KIT_BIND(PxFrame, kit::Object, "pxe.graphics.frames.PxFrame") {
  b.custom(
      "name", [](const PxFrame& f) { return f.name ? kit::Value(*f.name) : kit::Value(); },
      [](PxFrame& f, const kit::Value& v) {
        // Null clears the name, so a frame without a name stays distinct from one whose name is an
        // empty string.
        if (v.isNull())
          f.name.reset();
        else
          f.name = v.asString();
      });
  b.field("angle", &PxFrame::angle);
  b.field("flipX", &PxFrame::flipX);
  b.field("flipY", &PxFrame::flipY);
  b.field("type", &PxFrame::type);
  b.field("sourceSize", &PxFrame::sourceSize);
  b.field("offset", &PxFrame::offset);
  b.property("frame", &PxFrame::frame, &PxFrame::set_frame);
  b.readOnly("uv", &PxFrame::uv);
  b.readOnly("parent", &PxFrame::parent);
  b.method("destroy", &PxFrame::destroy);
}

namespace {

// (x, y) goes to (-y, x): a clockwise quarter turn on screen, after what
// the matrix already does.
void quarterTurnForward(kit::Matrix& m) { m = kit::Matrix{-m.b, m.a, -m.d, m.c, -m.ty, m.tx}; }
// (x, y) goes to (y, -x).
void quarterTurnBack(kit::Matrix& m) { m = kit::Matrix{m.b, -m.a, m.d, -m.c, m.ty, -m.tx}; }

// Both conversions use the order a, b, c, d, tx, ty; changing it in one alone would scramble the
// cached matrices.
kit::Matrix fromArray(const std::array<double, 6>& v) { return kit::Matrix{v[0], v[1], v[2], v[3], v[4], v[5]}; }
std::array<double, 6> toArray(const kit::Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

// Truncation towards zero that never overflows: sizes read from data files
// may be anything, NaN included.
int truncToInt(double v) {
  // NaN is the one value unequal to itself. It would fail both range tests below and reach the
  // cast, which is undefined for it.
  if (!(v == v)) return 0;
  v = std::trunc(v);
  // The range is tested before the cast because converting an out-of-range double to int is
  // undefined. 3e9 gives 2147483647, while -2.7 is simply cut to -2.
  if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// A missing point counts as 0, so the arithmetic below also works on a frame that has no offset or
// size.
double xOf(const std::shared_ptr<PxPoint>& p) { return p ? p->x() : 0; }
double yOf(const std::shared_ptr<PxPoint>& p) { return p ? p->y() : 0; }

// Turns and mirrors a frame matrix as prepareMatrix asks, about the
// logical picture of size `size`.
void turnAndMirror(kit::Matrix& mat, const std::shared_ptr<PxPoint>& size, PxFrameAngle rotation, bool mirrorX,
                   bool mirrorY) {
  double w = truncToInt(xOf(size)), h = truncToInt(yOf(size));
  if (rotation == PxFrameAngle::ANGLE_90) {
    quarterTurnForward(mat);
    // The turn leaves x between minus the height and 0, so the picture is moved right by its
    // height. With a 30 by 20 picture, (30, 20) goes to (-20, 30) and then to (0, 30).
    mat.translate(yOf(size), 0);
    // The turned picture is as wide as the original was high; the mirroring below needs these new
    // extents.
    std::swap(w, h);
  } else if (rotation == PxFrameAngle::ANGLE_NEG_90) {
    quarterTurnBack(mat);
    mat.translate(0, xOf(size));
    std::swap(w, h);
  }
  // Mirroring about x = 0 puts the picture at negative x, and adding the width brings it back: in
  // a picture 20 wide, x = 5 becomes -5 and then 15.
  if (mirrorX) {
    mat.scale(-1, 1);
    mat.translate(w, 0);
  }
  if (mirrorY) {
    mat.scale(1, -1);
    mat.translate(0, h);
  }
}

// Cuts the two ends off the name and parses the rest. For "walk12.png" with a prefix of 4 and a
// postfix of 4, the range is 4 to 6 and the text is "12".
int numberInName(const PxFrame& frame, int prefixLength, int postfixLength) {
  const std::string empty;
  const std::string& name = frame.name ? *frame.name : empty;
  long len = static_cast<long>(name.size());
  long start = std::clamp<long>(prefixLength, 0, len);
  long end = std::clamp<long>(len - postfixLength, 0, len);
  // On a short name the two ends can overlap. With 5 characters, a prefix of 4 and a postfix of 3,
  // start is 4 and end is 2; the swap keeps the substring length from going negative.
  if (start > end) std::swap(start, end);
  return kit::parseInt(std::string_view(name).substr(start, end - start)).value_or(0);
}

}  // namespace

PxFrame::PxFrame(const std::shared_ptr<PxGraphic>& parent, PxFrameAngle angle, bool flipX, bool flipY)
    : angle(angle), flipX(flipX), flipY(flipY), parent_(parent), parentPointer_(parent.get()) {
  sourceSize = PxPoint::get(0, 0);
  offset = PxPoint::get(0, 0);
}

PxFrame::~PxFrame() = default;

// Takes over the handle without copying the rectangle, so later changes made through another
// handle show in the frame but not in uv. The replaced rectangle is not returned to its pool here;
// reuseAs does that for reused frames.
const std::shared_ptr<PxRect>& PxFrame::set_frame(std::shared_ptr<PxRect> value) {
  if (value) {
    if (!uv_) uv_ = PxRect::get();
    const PxGraphic* graphic = parentPointer();
    double w = graphic ? graphic->width : 0;
    double h = graphic ? graphic->height : 0;
    // In a 200 by 100 graphic, the rectangle at (50, 20) sized 40 by 30 gives the edges 0.25, 0.2,
    // 0.45 and 0.5. They rest on the graphic's size at this moment and do not follow a later
    // change of it.
    uv_->set(value->x / w, value->y / h, (value->x + value->width) / w, (value->y + value->height) / h);
  }
  frame_ = std::move(value);
  return frame_;
}

// Without a rectangle both matrices keep their previous values. The scratch matrix is overwritten.
void PxFrame::cacheFrameMatrix() {
  if (!frame_) return;
  auto turnUpright = [this](kit::Matrix& m) {
    if (angle == PxFrameAngle::ANGLE_90) {
      quarterTurnForward(m);
      m.translate(frame_->height, 0);
    } else if (angle == PxFrameAngle::ANGLE_NEG_90) {
      quarterTurnBack(m);
      m.translate(0, frame_->width);
    }
    m.translate(xOf(offset), yOf(offset));
  };
  matrix.identity();
  // Moving the stored corner to the origin first lets the turn work about that corner. For a 20 by
  // 30 rectangle at (100, 50), ANGLE_90 and offset (4, 6), the bitmap point (120, 80) becomes (20,
  // 30), then (-30, 20), then (0, 20) and finally (4, 26).
  matrix.translate(-frame_->x, -frame_->y);
  turnUpright(matrix);
  blitMatrix = toArray(matrix);
  // Both render modes get a tile matrix: it costs six numbers and keeps
  // frames usable whichever mode the game picked.
  matrix.identity();
  turnUpright(matrix);
  tileMatrix = toArray(matrix);
}

kit::Matrix& PxFrame::prepareMatrix(kit::Matrix& mat, PxFrameAngle rotation, bool flipX, bool flipY) const {
  if (PxG::renderBlit) {
    mat.identity();
    return mat;
  }
  mat = fromArray(tileMatrix);
  if (rotation == PxFrameAngle::ANGLE_0 && flipX == this->flipX && flipY == this->flipY) return mat;
  // A mirror is applied where the request differs from the frame's own flip. A frame with flipX
  // set is therefore mirrored when asked for false and left alone when asked for true.
  turnAndMirror(mat, sourceSize, rotation, flipX != this->flipX, flipY != this->flipY);
  return mat;
}

kit::Matrix& PxFrame::prepareTransformedBlitMatrix(kit::Matrix& mat, PxFrameAngle rotation, bool flipX,
                                                   bool flipY) const {
  mat = fromArray(blitMatrix);
  turnAndMirror(mat, sourceSize, rotation, flipX, flipY);
  return mat;
}

std::shared_ptr<kit::BitmapData> PxFrame::prepareTarget(std::shared_ptr<kit::BitmapData> target, const kit::Point& at,
                                                        int w, int h, bool mergeAlpha, bool replace) const {
  // The result replaces the handle, so a null one leads to the new bitmap below.
  if (replace && target) target = PxDestroyUtil::disposeIfNotEqual(target, w, h);
  if (!target) return std::make_shared<kit::BitmapData>(w, h, true, 0);
  // The whole logical area is cleared, not just the stored rectangle, so that trimmed margins do
  // not keep pixels of an earlier picture.
  if (!mergeAlpha) target->fillRect(kit::Rectangle{at.x, at.y, double(w), double(h)}, 0);
  return target;
}

// Needs a rectangle and a prepared scratch matrix. Two opposite corners are enough because quarter
// turns and mirrors keep the box parallel to the axes; the minimum and absolute values are needed
// because they can change which corner is top left.
kit::Rectangle PxFrame::mappedFrameBox() const {
  kit::Point p1 = matrix.transformPoint(frame_->x, frame_->y);
  kit::Point p2 = matrix.transformPoint(frame_->right(), frame_->bottom());
  return kit::Rectangle{std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::abs(p2.x - p1.x), std::abs(p2.y - p1.y)};
}

std::shared_ptr<kit::BitmapData> PxFrame::paint(std::shared_ptr<kit::BitmapData> target,
                                                std::optional<kit::Point> point, bool mergeAlpha, bool replace) {
  if (!point) point1 = kit::Point{0, 0};
  const kit::Point at = point ? *point : point1;
  target = prepareTarget(std::move(target), at, truncToInt(xOf(sourceSize)), truncToInt(yOf(sourceSize)),
                         mergeAlpha, replace);
  // The locked handle keeps the graphic, and so the source bitmap, alive until painting is done.
  auto graphic = parent();
  if (type == PxFrameType::EMPTY || !frame_ || !graphic || !graphic->bitmap()) return target;
  const kit::BitmapData& source = *graphic->bitmap();
  if (angle == PxFrameAngle::ANGLE_0) {
    point2 = kit::Point{xOf(offset) + at.x, yOf(offset) + at.y};
    rect = kit::Rectangle{frame_->x, frame_->y, frame_->width, frame_->height};
    target->copyPixels(source, rect, point2, mergeAlpha);
  } else {
    // A turned frame cannot be copied row by row, so the whole bitmap is drawn through the matrix.
    // The box limits this to the frame's own area; without it, neighbouring pictures of the bitmap
    // would appear too.
    matrix = fromArray(blitMatrix);
    matrix.translate(at.x, at.y);
    rect = mappedFrameBox();
    target->draw(source, matrix, nullptr, kit::BlendMode::Normal, &rect, false);
  }
  return target;
}

std::shared_ptr<kit::BitmapData> PxFrame::paintRotatedAndFlipped(std::shared_ptr<kit::BitmapData> target,
                                                                 std::optional<kit::Point> point,
                                                                 PxFrameAngle rotation, bool flipX, bool flipY,
                                                                 bool mergeAlpha, bool replace) {
  // A blank picture looks the same mirrored, and without a turn its size is unchanged, so paint
  // can handle it.
  if (type == PxFrameType::EMPTY && rotation == PxFrameAngle::ANGLE_0)
    return paint(std::move(target), point, mergeAlpha, replace);
  if (!point) point2 = kit::Point{0, 0};
  const kit::Point at = point ? *point : point2;
  int w = truncToInt(xOf(sourceSize)), h = truncToInt(yOf(sourceSize));
  if (rotation != PxFrameAngle::ANGLE_0) std::swap(w, h);
  target = prepareTarget(std::move(target), at, w, h, mergeAlpha, replace);
  auto graphic = parent();
  if (type == PxFrameType::EMPTY || !frame_ || !graphic || !graphic->bitmap()) return target;
  // The frame's own flips are combined here because the callee applies flips as given: a requested
  // flip cancels one the frame already has.
  prepareTransformedBlitMatrix(matrix, rotation, flipX != this->flipX, flipY != this->flipY);
  matrix.translate(at.x, at.y);
  rect = mappedFrameBox();
  target->draw(*graphic->bitmap(), matrix, nullptr, kit::BlendMode::Normal, &rect, false);
  return target;
}

void PxFrame::reuseAs(const PxFrame& source) {
  // Frames of one graphic are copied into each other all the time (each
  // frame change of a sprite); the weak reference is left as it is then.
  if (parent_.owner_before(source.parent_) || source.parent_.owner_before(parent_)) {
    parent_ = source.parent_;
    parentPointer_ = source.parentPointer_;
  }
  angle = source.angle;
  if (frame_) frame_->put();
  frame_ = nullptr;
  // A destroyed frame may have lost its points. They are restored here because clipTo and copyTo
  // write through them right afterwards.
  if (!sourceSize) sourceSize = PxPoint::get(0, 0);
  if (!offset) offset = PxPoint::get(0, 0);
}

std::shared_ptr<PxFrame> PxFrame::clipTo(const std::shared_ptr<PxRect>& clip, std::shared_ptr<PxFrame> reuse) {
  // Reusing the frame itself would drop its rectangle in reuseAs before it is read below, so a new
  // frame is made instead.
  if (reuse.get() == this) reuse = nullptr;
  std::shared_ptr<PxFrame> result = reuse ? std::move(reuse) : std::make_shared<PxFrame>(parent(), angle);
  result->reuseAs(*this);
  // The logical size stays that of the full picture, so the clipped part keeps its place within
  // it.
  result->sourceSize->set(xOf(sourceSize), yOf(sourceSize));
  result->name = name;
  if (type == PxFrameType::EMPTY || !frame_ || !clip) {
    result->type = PxFrameType::EMPTY;
    result->offset->set(0, 0);
    return result;
  }
  const double offsetX = xOf(offset), offsetY = yOf(offset);
  auto upright = PxRect::get(0, 0, frame_->width, frame_->height);
  if (angle != PxFrameAngle::ANGLE_0) std::swap(upright->width, upright->height);
  // The clip moves into coordinates that start at the upright stored picture. No return may come
  // between this and the restoring lines at the end, or the caller's rectangle would stay shifted.
  clip->x -= offsetX;
  clip->y -= offsetY;
  auto inside = upright->intersection(clip, PxRect::get());
  upright->put();
  if (inside->width == 0 || inside->height == 0) {
    result->type = PxFrameType::EMPTY;
    inside->set(0, 0, 0, 0);
    result->set_frame(inside);
    result->offset->set(0, 0);
  } else {
    result->type = PxFrameType::REGULAR;
    result->offset->set(inside->x + offsetX, inside->y + offsetY);
    kit::Point p1{inside->x, inside->y};
    kit::Point p2{inside->right(), inside->bottom()};
    if (angle != PxFrameAngle::ANGLE_0) {
      // Back from the upright picture into the stored orientation.
      matrix.identity();
      // These are the inverses of the turns in cacheFrameMatrix, hence the opposite direction for
      // each angle. For a 20 by 30 rectangle at (100, 50) with ANGLE_90, the upright part (0, 0)
      // to (10, 20) maps to (0, 30) and (20, 20), giving a stored rectangle at (100, 70) sized 20
      // by 10.
      if (angle == PxFrameAngle::ANGLE_NEG_90) {
        quarterTurnForward(matrix);
        matrix.translate(frame_->width, 0);
      } else {
        quarterTurnBack(matrix);
        matrix.translate(0, frame_->height);
      }
      p1 = matrix.transformPoint(p1.x, p1.y);
      p2 = matrix.transformPoint(p2.x, p2.y);
    }
    inside->set(std::min(p1.x, p2.x) + frame_->x, std::min(p1.y, p2.y) + frame_->y, std::abs(p2.x - p1.x),
                std::abs(p2.y - p1.y));
    result->set_frame(inside);
    result->cacheFrameMatrix();
  }
  clip->x += offsetX;
  clip->y += offsetY;
  return result;
}

std::shared_ptr<PxFrame> PxFrame::copyTo(std::shared_ptr<PxFrame> reuse) {
  if (reuse.get() == this) return reuse;
  std::shared_ptr<PxFrame> result = reuse ? std::move(reuse) : std::make_shared<PxFrame>(parent(), angle);
  // A sprite copies a frame into its own at every frame change. Giving the
  // copy's rectangle back to the pool and taking one would hand the same
  // object back (the pool is last in, first out): it is rewritten in place.
  std::shared_ptr<PxRect> rect;
  // Moving the handle out leaves null behind, so reuseAs has no rectangle to return to the pool.
  // If this frame has none, the old one stays there and is returned.
  if (frame_ && result->frame_ && !result->frame_->isWeak() && !result->frame_->inPool())
    rect = std::move(result->frame_);
  result->reuseAs(*this);
  result->offset->assign(xOf(offset), yOf(offset));
  result->flipX = flipX;
  result->flipY = flipY;
  result->sourceSize->assign(xOf(sourceSize), yOf(sourceSize));
  if (frame_) {
    if (rect)
      rect->set(frame_->x, frame_->y, frame_->width, frame_->height);
    else
      rect = PxRect::get(frame_->x, frame_->y, frame_->width, frame_->height);
    result->set_frame(std::move(rect));
  }
  result->type = type;
  result->name = name;
  // Runs last of the geometry steps, since it reads the copied angle, offset and rectangle.
  result->cacheFrameMatrix();
  return result;
}

void PxFrame::useResidentParts(const std::shared_ptr<void>& block, PxRect& rect, PxPoint& offsetPoint,
                               PxPoint& size) {
  auto adopt = [&](std::shared_ptr<PxPoint>& slot, PxPoint& point) {
    if (slot.get() == &point) return;
    // The values are read before the old point goes back to its pool, after which it may be given
    // out again. A point already adopted is left alone above, so a repeated call changes nothing.
    double x = xOf(slot), y = yOf(slot);
    if (slot) slot->put();
    slot = PxPoint::resident(block, point, x, y, false);
  };
  adopt(offset, offsetPoint);
  adopt(sourceSize, size);
  if (frame_.get() == &rect) return;
  if (frame_) {
    rect.set(frame_->x, frame_->y, frame_->width, frame_->height);
    frame_->put();
  }
  // The rectangle keeps its values, so uv and the matrices stay valid without set_frame.
  frame_ = PxRect::resident(block, rect, false);
}

void PxFrame::destroy() {
  name.reset();
  parent_.reset();
  parentPointer_ = nullptr;
  sourceSize = PxDestroyUtil::put(sourceSize);
  offset = PxDestroyUtil::put(offset);
  frame_ = PxDestroyUtil::put(frame_);
  uv_ = PxDestroyUtil::put(uv_);
}

int PxFrame::sortByName(const PxFrame& frame1, const PxFrame& frame2, int prefixLength, int postfixLength) {
  // The difference is taken in 64 bits because it can exceed an int: 2147483647 minus -1 is
  // clamped to 2147483647, which keeps its sign.
  long long diff = static_cast<long long>(numberInName(frame1, prefixLength, postfixLength)) -
                   numberInName(frame2, prefixLength, postfixLength);
  return static_cast<int>(std::clamp<long long>(diff, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Comparing numbers puts "walk9" before "walk10" with a prefix of 4, where plain text order would
// reverse them.
void PxFrame::sort(std::vector<std::shared_ptr<PxFrame>>& frames, int prefixLength, int postfixLength) {
  std::stable_sort(frames.begin(), frames.end(), [&](const auto& a, const auto& b) {
    if (!a || !b) return false;
    return sortByName(*a, *b, prefixLength, postfixLength) < 0;
  });
}

}  // namespace pxe

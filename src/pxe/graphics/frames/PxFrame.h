#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/geom/Geom.h"

namespace kit {
class BitmapData;
}

namespace pxe {

class PxGraphic;
class PxPoint;
class PxRect;

// How the pixels of a frame are turned in its bitmap, in degrees.
enum class PxFrameAngle : int { ANGLE_0 = 0, ANGLE_90 = 90, ANGLE_NEG_90 = -90 };

// REGULAR frames have pixels; EMPTY ones have nothing to draw and are skipped.
enum class PxFrameType : int { REGULAR = 0, EMPTY = 2 };

// One picture inside a graphic's bitmap: the stored rectangle, how it sits in
// the picture's logical (untrimmed) size (trim offset, a quarter turn when
// the packer stored it turned, mirroring), its name, and the matrices that
// place the stored pixels into the logical picture.
//
// Matrices map (x, y) to (a x + c y + tx, b x + d y + ty), y growing down.
// blitMatrix maps a point of the parent bitmap to the logical picture;
// tileMatrix maps a point of the stored rectangle, measured from its own
// top-left corner. Neither holds the frame's own flips.
//
// A frame refers to its graphic without owning it or counting a use. The
// scratch objects make painting or clipping one frame from two threads at
// once unsafe; frames belong to the frame-loop thread.
class PxFrame : public kit::Object {
  KIT_CLASS(PxFrame)
  explicit PxFrame(const std::shared_ptr<PxGraphic>& parent, PxFrameAngle angle = PxFrameAngle::ANGLE_0,
                   bool flipX = false, bool flipY = false);
  ~PxFrame() override;
  PxFrame(const PxFrame&) = delete;
  PxFrame& operator=(const PxFrame&) = delete;

  // What a sprite's draw reads of its frame comes first, together: the type,
  // turn and flips, the tile matrix, the parent and the rectangle.
  PxFrameType type = PxFrameType::REGULAR;
  PxFrameAngle angle = PxFrameAngle::ANGLE_0;
  // Whether the picture is to be shown mirrored; applied by prepareMatrix
  // and paintRotatedAndFlipped, not by the frame matrices or paint.
  bool flipX = false;
  bool flipY = false;
  std::array<double, 6> tileMatrix{};

 private:
  std::weak_ptr<PxGraphic> parent_;
  PxGraphic* parentPointer_ = nullptr;  // what parent_ points to while it lives
  std::shared_ptr<PxRect> frame_;

 public:
  std::array<double, 6> blitMatrix{};
  // The logical picture's size, and where the stored rectangle's top-left
  // corner, turned upright, lies inside it.
  std::shared_ptr<PxPoint> sourceSize;
  std::shared_ptr<PxPoint> offset;
  // The name in its atlas; none for frames cut from a sprite sheet.
  std::optional<std::string> name;

  // Scratch objects of the paint, clip and matrix operations.
  kit::Point point1;
  kit::Point point2;
  kit::Rectangle rect;
  kit::Matrix matrix;

  std::shared_ptr<PxGraphic> parent() const { return parent_.lock(); }
  void set_parent(const std::shared_ptr<PxGraphic>& value) {
    parent_ = value;
    parentPointer_ = value.get();
  }
  // The parent without taking a reference (null once it is gone), for
  // callers that only compare it or use it before returning.
  PxGraphic* parentPointer() const { return parent_.expired() ? nullptr : parentPointer_; }

  // The stored rectangle in the parent's pixels (for a turned frame, the
  // turned size: the picture shows it height wide and width high).
  const std::shared_ptr<PxRect>& frame() const { return frame_; }
  // Keeps the rectangle itself and derives uv from it; null keeps the old uv.
  const std::shared_ptr<PxRect>& set_frame(std::shared_ptr<PxRect> value);
  // The stored rectangle's left, top, right and bottom edges as fractions of
  // the parent's size, in x, y, width and height (edges, not extents).
  const std::shared_ptr<PxRect>& uv() const { return uv_; }

  // Computes blitMatrix and tileMatrix from the rectangle, angle and offset.
  void cacheFrameMatrix();
  // The matrix a quad of this frame starts from, turned and mirrored as
  // asked (the frame's own flips are undone by asking for them). The
  // identity in blit render mode.
  kit::Matrix& prepareMatrix(kit::Matrix& mat, PxFrameAngle rotation = PxFrameAngle::ANGLE_0, bool flipX = false,
                             bool flipY = false) const;
  // As prepareMatrix, but from blitMatrix in every mode and with the flips
  // applied as given.
  kit::Matrix& prepareTransformedBlitMatrix(kit::Matrix& mat, PxFrameAngle rotation = PxFrameAngle::ANGLE_0,
                                            bool flipX = false, bool flipY = false) const;

  // Paints the logical picture (unmirrored) with its top-left corner at
  // `point` into `target`, or into a new bitmap of the picture's size. With
  // `replace`, a target of another size is disposed and replaced. Unless
  // `mergeAlpha`, the picture's area of the target is cleared first.
  std::shared_ptr<kit::BitmapData> paint(std::shared_ptr<kit::BitmapData> target = nullptr,
                                         std::optional<kit::Point> point = std::nullopt, bool mergeAlpha = false,
                                         bool replace = false);
  // As paint, turned and mirrored as asked.
  std::shared_ptr<kit::BitmapData> paintRotatedAndFlipped(std::shared_ptr<kit::BitmapData> target = nullptr,
                                                          std::optional<kit::Point> point = std::nullopt,
                                                          PxFrameAngle rotation = PxFrameAngle::ANGLE_0,
                                                          bool flipX = false, bool flipY = false,
                                                          bool mergeAlpha = false, bool replace = false);

  // The part of the logical picture inside `clip` (logical coordinates), as
  // `reuse` or a new frame; EMPTY when nothing is left. `clip` is moved
  // while working and is back where it was on return.
  std::shared_ptr<PxFrame> clipTo(const std::shared_ptr<PxRect>& clip, std::shared_ptr<PxFrame> reuse = nullptr);
  // A copy with its own rectangle, as `reuse` or a new frame.
  std::shared_ptr<PxFrame> copyTo(std::shared_ptr<PxFrame> reuse = nullptr);
  // For a frame that lives in `block` (see PxPooled::resident): its
  // rectangle, offset and source size become `rect`, `offsetPoint` and
  // `size`, members of the block too, keeping their values. The frame's
  // handles to them own nothing: the block holds them all.
  void useResidentParts(const std::shared_ptr<void>& block, PxRect& rect, PxPoint& offsetPoint, PxPoint& size);

  // Gives the rectangles and points back to their pools. A destroyed frame
  // must not be drawn; its operations then do nothing.
  void destroy();

  // Orders frames by the number in their names: the text between the first
  // `prefixLength` characters and the last `postfixLength` ones, read as an
  // integer (no number counts as 0). Stable.
  static void sort(std::vector<std::shared_ptr<PxFrame>>& frames, int prefixLength, int postfixLength);
  static int sortByName(const PxFrame& frame1, const PxFrame& frame2, int prefixLength, int postfixLength);

 private:
  // Clears or replaces the target as both paint operations do; null when
  // the caller is to stop with `target` as it is.
  std::shared_ptr<kit::BitmapData> prepareTarget(std::shared_ptr<kit::BitmapData> target, const kit::Point& at,
                                                 int w, int h, bool mergeAlpha, bool replace) const;
  // The box of the stored rectangle's corners mapped through `matrix`.
  kit::Rectangle mappedFrameBox() const;
  // Returns the old rectangle to its pool before a frame is reused.
  void reuseAs(const PxFrame& source);

  std::shared_ptr<PxRect> uv_;
};

}  // namespace pxe

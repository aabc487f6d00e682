#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "pxe/graphics/frames/PxFrame.h"
#include "pxe/graphics/frames/PxFrameCollectionType.h"
#include "pxe/util/IPxDestroyable.h"

namespace pxe {

class PxGraphic;
class PxPoint;
class PxRect;

// The ordered, optionally named frames cut from one graphic. A frame's index
// in `frames` is its frame number; named frames are also in `framesHash`,
// where the first frame added under a name is the one kept. Frames are only
// appended until destroy.
//
// A collection registers itself on its graphic when it is made, so the
// graphic owns it and later look-ups (each kind's findFrame) reuse the same
// cut. That needs the collection's shared pointer, hence the create
// functions in place of public construction.
class PxFramesCollection : public kit::Object, public IPxDestroyable {
  KIT_CLASS(PxFramesCollection)
 protected:
  // Only create functions can name it; they register what they construct.
  struct ConstructKey {
    explicit ConstructKey() = default;
  };

 public:
  PxFramesCollection(ConstructKey, const std::shared_ptr<PxGraphic>& parent, PxFrameCollectionType type,
                     std::shared_ptr<PxPoint> border);
  ~PxFramesCollection() override;
  PxFramesCollection(const PxFramesCollection&) = delete;
  PxFramesCollection& operator=(const PxFramesCollection&) = delete;

  // A plain collection of the given kind, registered on `parent`. The
  // border defaults to (0, 0); it only takes part in findFrame comparisons.
  static std::shared_ptr<PxFramesCollection> create(const std::shared_ptr<PxGraphic>& parent,
                                                    const PxFrameCollectionType& type,
                                                    std::shared_ptr<PxPoint> border = nullptr);

  std::vector<std::shared_ptr<PxFrame>> frames;
  std::unordered_map<std::string, std::shared_ptr<PxFrame>> framesHash;
  // None after destroy.
  std::optional<PxFrameCollectionType> type;
  std::shared_ptr<PxPoint> border;

  std::shared_ptr<PxGraphic> parent() const { return parent_.lock(); }
  int numFrames() const { return static_cast<int>(frames.size()); }

  // Adds a frame over `frame` (taken over and clipped to the image) with the
  // untrimmed size and offset given (both points go back to their pool). A
  // name already held gives the frame stored under it, and nothing changes.
  std::shared_ptr<PxFrame> addAtlasFrame(std::shared_ptr<PxRect> frame, std::shared_ptr<PxPoint> sourceSize,
                                         std::shared_ptr<PxPoint> offset,
                                         std::optional<std::string> name = std::nullopt,
                                         PxFrameAngle angle = PxFrameAngle::ANGLE_0, bool flipX = false,
                                         bool flipY = false);
  // Adds an unnamed, untrimmed frame over `region` (taken over and clipped);
  // its untrimmed size is the clipped size.
  std::shared_ptr<PxFrame> addSpriteSheetFrame(std::shared_ptr<PxRect> region);
  // Clips the rectangle to the graphic in place and returns it (NaN stays NaN).
  std::shared_ptr<PxRect> checkFrame(std::shared_ptr<PxRect> frame,
                                     const std::optional<std::string>& name = std::nullopt) const;
  // Appends a finished frame and computes its matrices; a name already held
  // gives the stored frame instead.
  std::shared_ptr<PxFrame> pushFrame(std::shared_ptr<PxFrame> frame);

  // Look-ups for atlas users and the animation controller.
  std::shared_ptr<PxFrame> getByName(const std::string& name) const;
  bool exists(const std::string& name) const { return framesHash.count(name) != 0; }
  // Null outside 0 .. numFrames() - 1.
  std::shared_ptr<PxFrame> getByIndex(int index) const;
  // The index of this very frame object, or -1.
  int getFrameIndex(const std::shared_ptr<PxFrame>& frame) const;
  // The indices of the frames whose names start with `prefix`, ordered by
  // the number after it (stable for equal numbers; everything from the first
  // dot after the prefix of the first match is its postfix); empty when none
  // match. Worked out once per prefix: every sprite of these frames that
  // builds the same animation shares the answer.
  std::shared_ptr<const std::vector<int>> indicesByPrefix(const std::string& prefix) const;

  // Destroys every frame and lets go of the graphic; the collection must not
  // be used afterwards.
  void destroy() override;

 protected:
  // Registers a freshly made collection on its graphic.
  template <class T>
  static std::shared_ptr<T> registered(std::shared_ptr<T> collection) {
    if (auto graphic = collection->parent()) collection->registerOn(*graphic);
    return collection;
  }

 private:
  void registerOn(PxGraphic& graphic);
  std::vector<int> sortedByPrefix(const std::string& prefix) const;

  std::weak_ptr<PxGraphic> parent_;
  // Answers of indicesByPrefix; emptied whenever a frame is added.
  mutable std::unordered_map<std::string, std::shared_ptr<const std::vector<int>>> byPrefix_;
};

}  // namespace pxe

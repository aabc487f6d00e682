#pragma once

#include <memory>

#include "pxe/graphics/PxGraphicAsset.h"
#include "pxe/graphics/frames/PxFramesCollection.h"

namespace pxe {

// One frame over a whole graphic or a rectangle of it; every graphic hands
// one out as its imageFrame for still pictures.
class PxImageFrame : public PxFramesCollection {
  KIT_CLASS(PxImageFrame)
  PxImageFrame(ConstructKey key, const std::shared_ptr<PxGraphic>& parent, std::shared_ptr<PxPoint> border);

  // An empty collection registered on `parent`.
  static std::shared_ptr<PxImageFrame> create(const std::shared_ptr<PxGraphic>& parent,
                                              std::shared_ptr<PxPoint> border = nullptr);

  // The single frame; null before it is added.
  std::shared_ptr<PxFrame> frame() const { return frames.empty() ? nullptr : frames.front(); }

  // The collection over `region` of the picture the cache gives for
  // `source`; null when it gives none.
  static std::shared_ptr<PxImageFrame> fromRectangle(const PxGraphicAsset& source, std::shared_ptr<PxRect> region);
  // The graphic's collection over `region` (the whole graphic when null),
  // made once: an equal one already registered is returned. In a region a
  // width or height of exactly 0 reaches to the graphic's edge; it is filled
  // in, in the caller's rectangle, after the look-up, so such a request
  // always makes a new collection.
  static std::shared_ptr<PxImageFrame> fromGraphic(const std::shared_ptr<PxGraphic>& graphic,
                                                   std::shared_ptr<PxRect> region = nullptr);
  // The graphic's first image collection whose frame has this rectangle and
  // whose border is this one ((0, 0) when null), skipping empty frames.
  static std::shared_ptr<PxImageFrame> findFrame(const std::shared_ptr<PxGraphic>& graphic, const PxRect& frameRect,
                                                 const std::shared_ptr<PxPoint>& border = nullptr);
};

}  // namespace pxe

#pragma once

#include <memory>

#include "pxe/graphics/frames/PxFramesCollection.h"

namespace pxe {

// A grid of equal tiles cut from a region of a graphic, numbered row by row,
// left to right, top to bottom. Sprites loading a strip or sheet with a
// frame size use it.
class PxTileFrames : public PxFramesCollection {
  KIT_CLASS(PxTileFrames)
  PxTileFrames(ConstructKey key, const std::shared_ptr<PxGraphic>& parent, std::shared_ptr<PxPoint> border);

  // An empty collection registered on `parent`.
  static std::shared_ptr<PxTileFrames> create(const std::shared_ptr<PxGraphic>& parent,
                                              std::shared_ptr<PxPoint> border = nullptr);

  // A source frame standing for the region in comparisons; never set here.
  std::shared_ptr<PxFrame> atlasFrame;
  // The cut region, tile size and gaps, in whole pixels. They are the very
  // objects handed to fromGraphic, floored in place.
  std::shared_ptr<PxRect> region;
  std::shared_ptr<PxPoint> tileSize;
  std::shared_ptr<PxPoint> tileSpacing;
  int numRows = 0;
  int numCols = 0;

  // The graphic's tiles of `tileSize` over `region` (the whole graphic when
  // null) with `tileSpacing` between them, cut once: an equal collection
  // already registered is returned and none of the arguments is kept. A
  // region width or height of exactly 0 reaches to the graphic's edge. Null
  // for a null graphic or tile size.
  static std::shared_ptr<PxTileFrames> fromGraphic(const std::shared_ptr<PxGraphic>& graphic,
                                                   std::shared_ptr<PxPoint> tileSize,
                                                   std::shared_ptr<PxRect> region = nullptr,
                                                   std::shared_ptr<PxPoint> tileSpacing = nullptr);
  static std::shared_ptr<PxTileFrames> findFrame(const std::shared_ptr<PxGraphic>& graphic,
                                                 const std::shared_ptr<PxPoint>& tileSize,
                                                 const std::shared_ptr<PxRect>& region = nullptr,
                                                 const std::shared_ptr<PxPoint>& tileSpacing = nullptr,
                                                 const std::shared_ptr<PxPoint>& border = nullptr);
  // Whether this collection is the cut asked for. Null region, spacing and
  // border mean the whole graphic, (0, 0) and (0, 0).
  bool equals(const std::shared_ptr<PxPoint>& tileSize, const std::shared_ptr<PxRect>& region = nullptr,
              const std::shared_ptr<PxFrame>& atlasFrame = nullptr,
              const std::shared_ptr<PxPoint>& tileSpacing = nullptr,
              const std::shared_ptr<PxPoint>& border = nullptr) const;

  void destroy() override;
};

}  // namespace pxe

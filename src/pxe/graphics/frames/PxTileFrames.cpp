/*
 * Cuts a region of a graphic into equal tiles and lets the same cut be found again. fromGraphic
 * first asks findFrame, which runs equals over the tile collections registered on the graphic; on
 * a miss it rounds the arguments down, counts columns and rows with tilesAcross and adds one frame
 * for each cell. The collection keeps the region, tile size and spacing it was cut with, since
 * equals compares later requests with them, and destroy gives them back to the pool.
 */
#include "pxe/graphics/frames/PxTileFrames.h"

#include <cmath>
#include <limits>

#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxFrameEquality.h"
#include "pxe/util/PxDestroyUtil.h"

namespace pxe {

KIT_BIND(PxTileFrames, PxFramesCollection, "pxe.graphics.frames.PxTileFrames") {
  b.field("numRows", &PxTileFrames::numRows);
  b.field("numCols", &PxTileFrames::numCols);
  b.field("region", &PxTileFrames::region);
  b.field("tileSize", &PxTileFrames::tileSize);
  b.field("tileSpacing", &PxTileFrames::tileSpacing);
}

namespace {

// How many tiles of `tile` pixels with `spacing` between them fit in
// `extent`; one when the tile has no size. Never more than the int range,
// whatever a caller passes.
int tilesAcross(double extent, double tile, double spacing) {
  if (tile == 0) return 1;
  double step = tile + spacing;
  // The last tile needs no gap after it, hence the added spacing: extent 70, tile 16 and spacing 2
  // give 72 / 18 = 4 tiles, where 70 / 18 would lose one. A step of zero or less yields no tiles.
  double count = step > 0 ? std::trunc((extent + spacing) / step) : 0;
  // Written as a negation so that NaN ends here too; converting NaN to int is undefined.
  if (!(count > 0)) return 0;
  return count >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(count);
}

}  // namespace

PxTileFrames::PxTileFrames(ConstructKey key, const std::shared_ptr<PxGraphic>& parent, std::shared_ptr<PxPoint> border)
    : PxFramesCollection(key, parent, PxFrameCollectionType::TILES, std::move(border)) {}

std::shared_ptr<PxTileFrames> PxTileFrames::create(const std::shared_ptr<PxGraphic>& parent,
                                                   std::shared_ptr<PxPoint> border) {
  return registered(std::make_shared<PxTileFrames>(ConstructKey(), parent, std::move(border)));
}

std::shared_ptr<PxTileFrames> PxTileFrames::fromGraphic(const std::shared_ptr<PxGraphic>& graphic,
                                                        std::shared_ptr<PxPoint> tileSize,
                                                        std::shared_ptr<PxRect> region,
                                                        std::shared_ptr<PxPoint> tileSpacing) {
  if (!graphic || !tileSize) return nullptr;
  // Asked before the code below edits the arguments in place, so a hit leaves the caller's objects
  // as they were.
  if (auto found = findFrame(graphic, tileSize, region, tileSpacing)) return found;
  if (!region) {
    // Stored as a real rectangle, so a later request with a null region, which equals reads as the
    // whole graphic, can match it.
    region = PxRect::get(0, 0, graphic->width, graphic->height);
  } else {
    if (region->width == 0) region->width = graphic->width - region->x;
    if (region->height == 0) region->height = graphic->height - region->y;
  }
  if (!tileSpacing) tileSpacing = PxPoint::get(0, 0);

  auto tiles = create(graphic);
  region->set(std::floor(region->x), std::floor(region->y), std::floor(region->width), std::floor(region->height));
  tileSpacing->set(std::floor(tileSpacing->x()), std::floor(tileSpacing->y()));
  tileSize->set(std::floor(tileSize->x()), std::floor(tileSize->y()));
  // From here the caller shares these objects with the collection: changing them later would
  // change what equals compares.
  tiles->region = region;
  tiles->tileSize = tileSize;
  tiles->tileSpacing = tileSpacing;
  tiles->atlasFrame = nullptr;

  const double stepX = tileSize->x() + tileSpacing->x();
  const double stepY = tileSize->y() + tileSpacing->y();
  const int rows = tilesAcross(region->height, tileSize->y(), tileSpacing->y());
  const int cols = tilesAcross(region->width, tileSize->x(), tileSpacing->x());
  // The frame number is row * cols + col: with 5 columns, row 1 and column 2 make frame 7. Each
  // cell gets a rectangle of its own because the frame takes it over, and a cell outside the image
  // is clipped but still added, which keeps the numbering whole.
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col)
      tiles->addSpriteSheetFrame(
          PxRect::get(region->x + col * stepX, region->y + row * stepY, tileSize->x(), tileSize->y()));
  tiles->numRows = rows;
  tiles->numCols = cols;
  return tiles;
}

std::shared_ptr<PxTileFrames> PxTileFrames::findFrame(const std::shared_ptr<PxGraphic>& graphic,
                                                      const std::shared_ptr<PxPoint>& tileSize,
                                                      const std::shared_ptr<PxRect>& region,
                                                      const std::shared_ptr<PxPoint>& tileSpacing,
                                                      const std::shared_ptr<PxPoint>& border) {
  if (!graphic) return nullptr;
  for (const auto& collection : graphic->getFrameCollections(PxFrameCollectionType::TILES)) {
    auto tiles = std::dynamic_pointer_cast<PxTileFrames>(collection);
    if (tiles && tiles->equals(tileSize, region, nullptr, tileSpacing, border)) return tiles;
  }
  return nullptr;
}

bool PxTileFrames::equals(const std::shared_ptr<PxPoint>& tileSize, const std::shared_ptr<PxRect>& region,
                          const std::shared_ptr<PxFrame>& atlasFrame, const std::shared_ptr<PxPoint>& tileSpacing,
                          const std::shared_ptr<PxPoint>& border) const {
  // A collection that has only been created holds no cut, so it must not match a request whose
  // values happen to equal the defaults.
  if (!this->region && !this->atlasFrame) return false;
  if (atlasFrame != this->atlasFrame) return false;
  auto graphic = parent();
  // The atlas frame's rectangle comes first, then the region, then the whole graphic.
  PxRect wanted = atlasFrame && atlasFrame->frame() ? *atlasFrame->frame()
                  : region                          ? *region
                                                    : PxRect(0, 0, graphic ? graphic->width : 0,
                                                             graphic ? graphic->height : 0);
  PxRect own = this->region ? *this->region : PxRect();
  return frameEquality::sameRect(wanted, own) && frameEquality::samePoint(tileSize, this->tileSize) &&
         frameEquality::samePoint(tileSpacing, this->tileSpacing) && frameEquality::samePoint(border, this->border);
}

void PxTileFrames::destroy() {
  PxFramesCollection::destroy();
  atlasFrame = nullptr;
  region = PxDestroyUtil::put(region);
  tileSize = PxDestroyUtil::put(tileSize);
  tileSpacing = PxDestroyUtil::put(tileSpacing);
}

}  // namespace pxe

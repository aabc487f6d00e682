/*
 * Hands out the one-frame collection for a graphic or a rectangle of it. fromRectangle turns the
 * source into a graphic and passes on to fromGraphic, which searches the graphic's registered
 * collections with findFrame and, failing that, creates one and adds its frame.
 */
#include "pxe/graphics/frames/PxImageFrame.h"

#include "pxe/PxG.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxFrameEquality.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"

namespace pxe {

KIT_BIND(PxImageFrame, PxFramesCollection, "pxe.graphics.frames.PxImageFrame") {
  b.readOnly("frame", &PxImageFrame::frame);
}

PxImageFrame::PxImageFrame(ConstructKey key, const std::shared_ptr<PxGraphic>& parent, std::shared_ptr<PxPoint> border)
    : PxFramesCollection(key, parent, PxFrameCollectionType::IMAGE, std::move(border)) {}

std::shared_ptr<PxImageFrame> PxImageFrame::create(const std::shared_ptr<PxGraphic>& parent,
                                                   std::shared_ptr<PxPoint> border) {
  return registered(std::make_shared<PxImageFrame>(ConstructKey(), parent, std::move(border)));
}

std::shared_ptr<PxImageFrame> PxImageFrame::fromRectangle(const PxGraphicAsset& source,
                                                          std::shared_ptr<PxRect> region) {
  std::shared_ptr<PxGraphic> graphic = source.graphic;
  // Without a bitmap cache the graphic stays null, and fromGraphic then answers null.
  if (!graphic && PxG::bitmap) graphic = PxG::bitmap->add(source);
  return fromGraphic(graphic, std::move(region));
}

std::shared_ptr<PxImageFrame> PxImageFrame::fromGraphic(const std::shared_ptr<PxGraphic>& graphic,
                                                        std::shared_ptr<PxRect> region) {
  if (!graphic) return nullptr;
  PxRect lookup = region ? *region : PxRect(0, 0, graphic->width, graphic->height);
  if (auto found = findFrame(graphic, lookup)) return found;
  // Made without a border, so it holds (0, 0), which is also what the look-up above compares with.
  auto collection = create(graphic);
  if (region) {
    // In a graphic 200 wide, x 50 with width 0 becomes width 150.
    if (region->width == 0) region->width = graphic->width - region->x;
    if (region->height == 0) region->height = graphic->height - region->y;
  } else {
    region = PxRect::get(0, 0, graphic->width, graphic->height);
  }
  // Clipping works on this same rectangle, so a caller's region can come back smaller.
  collection->addSpriteSheetFrame(region);
  return collection;
}

std::shared_ptr<PxImageFrame> PxImageFrame::findFrame(const std::shared_ptr<PxGraphic>& graphic,
                                                      const PxRect& frameRect,
                                                      const std::shared_ptr<PxPoint>& border) {
  if (!graphic) return nullptr;
  for (const auto& collection : graphic->getFrameCollections(PxFrameCollectionType::IMAGE)) {
    auto image = std::dynamic_pointer_cast<PxImageFrame>(collection);
    auto first = image ? image->frame() : nullptr;
    // A collection straight from create has no frame yet and nothing to compare, so it is passed
    // over.
    if (!first || !first->frame() || first->type == PxFrameType::EMPTY) continue;
    if (frameEquality::sameRect(*first->frame(), frameRect) && frameEquality::samePoint(image->border, border)) return image;
  }
  return nullptr;
}

}  // namespace pxe

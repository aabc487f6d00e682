/*
 * Makes atlas collections and finds them again on their graphic: create registers an empty one for
 * a reader to fill, and findFrame returns the first whose border matches, so that the reader can
 * reuse it.
 */
#include "pxe/graphics/frames/PxAtlasFrames.h"

#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxFrameEquality.h"

namespace pxe {

KIT_BIND(PxAtlasFrames, PxFramesCollection, "pxe.graphics.frames.PxAtlasFrames") {}

PxAtlasFrames::PxAtlasFrames(ConstructKey key, const std::shared_ptr<PxGraphic>& parent,
                             std::shared_ptr<PxPoint> border)
    : PxFramesCollection(key, parent, PxFrameCollectionType::ATLAS, std::move(border)) {}

std::shared_ptr<PxAtlasFrames> PxAtlasFrames::create(const std::shared_ptr<PxGraphic>& parent,
                                                     std::shared_ptr<PxPoint> border) {
  return registered(std::make_shared<PxAtlasFrames>(ConstructKey(), parent, std::move(border)));
}

std::shared_ptr<PxAtlasFrames> PxAtlasFrames::findFrame(const std::shared_ptr<PxGraphic>& graphic,
                                                        const std::shared_ptr<PxPoint>& border) {
  if (!graphic) return nullptr;
  // Even a search that finds nothing changes a graphic without atlases: getFrameCollections adds
  // an empty list and records the type.
  for (const auto& collection : graphic->getFrameCollections(PxFrameCollectionType::ATLAS)) {
    auto atlas = std::dynamic_pointer_cast<PxAtlasFrames>(collection);
    if (atlas && frameEquality::samePoint(atlas->border, border)) return atlas;
  }
  return nullptr;
}

}  // namespace pxe

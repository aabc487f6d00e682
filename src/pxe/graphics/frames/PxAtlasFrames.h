#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/assets/Input.h"
#include "pxe/graphics/PxGraphicAsset.h"
#include "pxe/graphics/frames/PxFramesCollection.h"

namespace pxe {

// The named frames of one packed image, as an atlas description places
// them. A graphic keeps one atlas collection per border: readers of atlas
// descriptions look it up with findFrame and fill a new one with
// addAtlasFrame, so each image is read once.
class PxAtlasFrames : public PxFramesCollection {
  KIT_CLASS(PxAtlasFrames)
  PxAtlasFrames(ConstructKey key, const std::shared_ptr<PxGraphic>& parent, std::shared_ptr<PxPoint> border);

  // An empty atlas collection registered on `parent` at once, before any
  // frame is added.
  static std::shared_ptr<PxAtlasFrames> create(const std::shared_ptr<PxGraphic>& parent,
                                               std::shared_ptr<PxPoint> border = nullptr);

  // The graphic's first atlas collection with this border ((0, 0) when null).
  static std::shared_ptr<PxAtlasFrames> findFrame(const std::shared_ptr<PxGraphic>& graphic,
                                                  const std::shared_ptr<PxPoint>& border = nullptr);

  // What a description may hold. The largest character sheets hold some
  // thousands of frames in 1-2 MB of XML; every frame costs some 1.5 kB
  // while the atlas lives, so the bound keeps one atlas near 30 MB. A
  // description past either bound is refused whole, with one line.
  static constexpr size_t MAX_DESCRIPTION_BYTES = kit::inputBytes(kit::Input::Atlas);
  static constexpr size_t MAX_FRAMES = 20000;

  // Readers of atlas descriptions (PxAtlasReaders.cpp). The picture goes
  // through the graphic cache; a graphic that carries an atlas already gives
  // it back without reading the description. `description` is the asset id
  // of the description or the description itself. Null when there is no
  // picture or no description, or when the description cannot be read (one
  // logged line; nothing stays registered, so a later correct read works).
  // Both kinds range a frame alike: one with a number past the largest
  // picture, a negative size or a region wholly outside the picture is left
  // out, the others stay, and one line names the file for all of them.
  static std::shared_ptr<PxAtlasFrames> fromSparrow(const PxGraphicAsset& source,
                                                    const std::optional<std::string>& description);
  static std::shared_ptr<PxAtlasFrames> fromSpriteSheetPacker(const PxGraphicAsset& source,
                                                              const std::optional<std::string>& description);
};

}  // namespace pxe

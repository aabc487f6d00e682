#pragma once

// Set-up and use shared by the atlas harnesses: the engine's graphic cache
// without a game, and a sprite taking every frame of a read atlas.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "platform/assets/Assets.h"
#include "platform/gfx/BitmapData.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"

namespace fuzz {

inline void setUpAtlases() {
  quiet();
  // An empty asset root: a description that looks like an asset id finds nothing.
  kit::Assets::setRoot(scratch());
  pxe::PxG::setup();
}

using AtlasReader = std::shared_ptr<pxe::PxAtlasFrames> (*)(const pxe::PxGraphicAsset&,
                                                           const std::optional<std::string>&);

inline void readAtlas(AtlasReader reader, const uint8_t* data, size_t size) {
  auto picture = std::make_shared<kit::BitmapData>(64, 48);
  if (auto atlas = reader(picture, text(data, size))) {
    auto sprite = std::make_shared<pxe::PxSprite>();
    sprite->set_frames(atlas);
    for (const auto& frame : atlas->frames) {
      sprite->set_frame(frame);
      sprite->updateHitbox();
      sprite->centerOffsets(true);
      sprite->getGraphicMidpoint();
      sprite->setGraphicSize(10, 0);
    }
    if (atlas->numFrames() > 0) {
      sprite->animation->addByPrefix("any", "", 24, true);
      sprite->animation->play("any");
      sprite->update(0.5);
    }
    sprite->destroy();
  }
  pxe::PxG::bitmap->clearCache();
}

}  // namespace fuzz

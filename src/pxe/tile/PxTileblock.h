#pragma once

#include <memory>

#include "pxe/PxSprite.h"

namespace pxe {

// A solid block that neither moves nor updates: a sprite with a fully
// transparent picture of its own size that no other sprite shares.
class PxTileblock : public PxSprite {
  KIT_CLASS(PxTileblock)
  explicit PxTileblock(int x = 0, int y = 0, int width = 0, int height = 0);

  // A sprite used as the block's tile; the block only releases it.
  std::shared_ptr<PxSprite> tileSprite;

  void destroy() override;
};

}  // namespace pxe

/*
 * Builds the shared sprite lazily, once, through a function-local static.
 */
#include "pxe/util/PxSpriteUtil.h"

namespace pxe {

const std::shared_ptr<kit::Sprite>& PxSpriteUtil::flashGfxSprite() {
  static const std::shared_ptr<kit::Sprite> sprite = std::make_shared<kit::Sprite>();
  return sprite;
}

}  // namespace pxe

#pragma once

#include <memory>

#include "platform/display/DisplayObject.h"
#include "platform/gfx/Graphics.h"

namespace pxe {

// A shared off-screen vector-drawing surface, which the debugger's
// interaction tools draw into in blit mode.
class PxSpriteUtil {
 public:
  PxSpriteUtil() = delete;

  // Made on first use and kept for the whole run.
  static const std::shared_ptr<kit::Sprite>& flashGfxSprite();
  static kit::Graphics& flashGfx() { return flashGfxSprite()->graphics(); }
};

}  // namespace pxe

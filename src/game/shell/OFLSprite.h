#pragma once

#include <cstdint>
#include <memory>

#include "pxe/PxSprite.h"

namespace kit {
class Sprite;
}

namespace game {

// Shows a platform display object (vector drawing, text fields) through the
// engine's cameras by drawing it into the sprite's own bitmap: once when
// made and once in each of the first two updates, without clearing in
// between; later changes of the object are not shown. What lies outside the
// given size is cut off.
class OFLSprite : public pxe::PxSprite {
  KIT_CLASS(OFLSprite)
  OFLSprite(double x = 0, double y = 0, int width = 0, int height = 0, std::shared_ptr<kit::Sprite> flSprite = nullptr);
  ~OFLSprite() override;

  // Not owned in spirit: the caller keeps and updates it.
  std::shared_ptr<kit::Sprite> flSprite;
  int32_t _frameCount = 0;

  // Redraws (the first two times only); no motion or animation.
  void update(double elapsed) override;

 private:
  void drawDisplayObject();
};

}  // namespace game

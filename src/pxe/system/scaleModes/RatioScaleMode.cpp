#include "pxe/system/scaleModes/RatioScaleMode.h"

#include <cmath>

#include "pxe/PxG.h"

namespace pxe {

void RatioScaleMode::updateGameSize(int width, int height) {
  // Without a logical size there is no ratio to keep.
  if (PxG::width <= 0 || PxG::height <= 0) {
    BaseScaleMode::updateGameSize(width, height);
    return;
  }
  double ratio = static_cast<double>(PxG::width) / PxG::height;
  // A window of height 0 gives an infinite or undefined ratio; the
  // comparison is then false and the game shrinks to nothing.
  double realRatio = static_cast<double>(width) / height;
  bool widthLimited = ratio > realRatio;
  if (fillScreen) widthLimited = !widthLimited;
  if (widthLimited)
    gameSize->set(width, std::floor(width / ratio));
  else
    gameSize->set(std::floor(height * ratio), height);
}

}  // namespace pxe

#include "pxe/system/scaleModes/RatioScaleMode.h"

#include <cmath>

#include "pxe/PxG.h"

namespace pxe {

void RatioScaleMode::updateGameSize(int width, int height) {
  if (PxG::width <= 0 || PxG::height <= 0 || height <= 0) {
    gameSize->set(width, height);
    return;
  }
  double ratio = static_cast<double>(PxG::width) / PxG::height;
  double realRatio = static_cast<double>(width) / height;
  bool scaleY = fillScreen ? realRatio > ratio : realRatio < ratio;
  if (scaleY)
    gameSize->set(width, std::floor(width / ratio));
  else
    gameSize->set(std::floor(height * ratio), height);
}

}  // namespace pxe

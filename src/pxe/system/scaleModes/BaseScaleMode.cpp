#include "pxe/system/scaleModes/BaseScaleMode.h"

#include <cmath>

#include "pxe/PxG.h"

namespace pxe {

BaseScaleMode::BaseScaleMode()
    : deviceSize(PxPoint::get()), gameSize(PxPoint::get()), scale(PxPoint::get(1, 1)), offset(PxPoint::get()) {}

void BaseScaleMode::onMeasure(int width, int height) {
  deviceSize->set(width, height);
  updateGameSize(width, height);
  updateScaleOffset();
}

void BaseScaleMode::updateGameSize(int width, int height) { gameSize->set(width, height); }

void BaseScaleMode::updateScaleOffset() {
  double sx = PxG::width > 0 ? gameSize->x() / PxG::width : 1.0;
  double sy = PxG::height > 0 ? gameSize->y() / PxG::height : 1.0;
  scale->set(sx, sy);
  offset->set(std::round((deviceSize->x() - gameSize->x()) * 0.5), std::round((deviceSize->y() - gameSize->y()) * 0.5));
}

}  // namespace pxe

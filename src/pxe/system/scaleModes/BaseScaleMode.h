#pragma once

#include <memory>

#include "pxe/math/PxPoint.h"
#include "pxe/util/PxHorizontalAlign.h"
#include "pxe/util/PxVerticalAlign.h"

namespace pxe {

// Lays the game's fixed logical screen into the window: the size the game
// takes there, its scale on each axis and its position. On its own it
// stretches the game over the whole window.
class BaseScaleMode {
 public:
  BaseScaleMode();
  virtual ~BaseScaleMode() = default;

  // The window size last measured, in window pixels.
  std::shared_ptr<PxPoint> deviceSize;
  // The size the game takes in the window, in window pixels.
  std::shared_ptr<PxPoint> gameSize;
  // Window pixels per game pixel, relative to the initial zoom. (1, 1) until
  // the first measurement, so that nothing drawn before it vanishes.
  std::shared_ptr<PxPoint> scale;
  // Top-left corner of the game in the window.
  std::shared_ptr<PxPoint> offset;
  // Take effect at the next measurement.
  PxHorizontalAlign horizontalAlign = PxHorizontalAlign::CENTER;
  PxVerticalAlign verticalAlign = PxVerticalAlign::CENTER;

  // The window now measures width x height pixels.
  void onMeasure(int width, int height);
  virtual void updateGameSize(int width, int height);
  void updateDeviceSize(int width, int height);
  void updateScaleOffset();
  void updateOffsetX();
  void updateOffsetY();
  // Moves the game's display object to the offset.
  void updateGamePosition();
};

}  // namespace pxe

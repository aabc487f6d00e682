#pragma once

#include <memory>

#include "pxe/math/PxPoint.h"

namespace pxe {

// Fits the game area into the window: its size, scale and position.
class BaseScaleMode {
 public:
  BaseScaleMode();
  virtual ~BaseScaleMode() = default;

  std::shared_ptr<PxPoint> deviceSize;
  std::shared_ptr<PxPoint> gameSize;
  std::shared_ptr<PxPoint> scale;
  std::shared_ptr<PxPoint> offset;

  virtual void onMeasure(int width, int height);

 protected:
  virtual void updateGameSize(int width, int height);
  void updateScaleOffset();
};

}  // namespace pxe

#pragma once

#include <cstdint>
#include <memory>

#include "platform/geom/Geom.h"
#include "pxe/input/IPxInput.h"
#include "pxe/input/PxInput.h"
#include "pxe/input/PxPointer.h"
#include "pxe/math/PxPoint.h"
#include "pxe/util/IPxDestroyable.h"

namespace pxe {

// One finger on the screen: its position, its press state (an input whose ID
// is the platform's touch point id), where and when it went down, and a
// swipe when it comes up. Touches are pooled by the touch manager.
class PxTouch : public PxPointer, public IPxInput, public IPxDestroyable {
 public:
  PxTouch(int stageX = 0, int stageY = 0, int pointID = 0);

  std::unique_ptr<PxInput> input;
  // The stage position converted into the game object's pixels.
  kit::Point flashPoint;
  std::shared_ptr<PxPoint> justPressedPosition;
  int32_t justPressedTimeInTicks = -1;

  void setXY(int stageX, int stageY);
  // Made ready for another finger: moved, renamed and released.
  void recycle(int stageX, int stageY, int pointID);
  void update();
  void destroy() override;

  bool justReleased() const override { return input && input->justReleased(); }
  bool pressed() const override { return input && input->pressed(); }
  bool justPressed() const override { return input && input->justPressed(); }
};

}  // namespace pxe

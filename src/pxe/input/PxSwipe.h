#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Object.h"
#include "pxe/math/PxPoint.h"

namespace pxe {

// One press and release of a pointer (a mouse button or a touch): where and
// when it went down and came up, in screen pixels and game ticks. The frame
// loop empties PxG::swipes at the end of every update, so a swipe is seen by
// the update that saw its release only.
class PxSwipe : public kit::Object {
  KIT_CLASS(PxSwipe)
  // Holds the two points themselves; the end time is the current ticks.
  PxSwipe(int id = 0, std::shared_ptr<PxPoint> startPosition = nullptr, std::shared_ptr<PxPoint> endPosition = nullptr,
          int32_t startTimeInTicks = -1);

  // The mouse button id (-1, -2, -3) or the touch id.
  int ID;
  std::shared_ptr<PxPoint> startPosition;
  std::shared_ptr<PxPoint> endPosition;
  int32_t _startTimeInTicks;
  int32_t _endTimeInTicks;
};

}  // namespace pxe

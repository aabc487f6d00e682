#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "pxe/input/IPxInputManager.h"
#include "pxe/input/PxStageListeners.h"
#include "pxe/input/touch/PxTouch.h"

namespace kit {
struct TouchEvent;
}

namespace pxe {

// The touch screen, reached as PxG::touches: one touch per finger that is
// down, kept for two more updates after the finger is lifted (just released,
// then released), then pooled for the next finger.
class PxTouchManager : public IPxInputManager {
  KIT_CLASS(PxTouchManager)
  PxTouchManager();

  // The most fingers the platform follows at once (its default).
  static int maxTouchPoints;

  // The touches in use, in order of addition.
  std::vector<std::shared_ptr<PxTouch>> list;
  // Touches not in use, taken from the end.
  std::vector<std::shared_ptr<PxTouch>> _inactiveTouches;
  // The touch in use for each point id.
  std::unordered_map<int, std::shared_ptr<PxTouch>> _touchesCache;

  std::shared_ptr<PxTouch> add(std::shared_ptr<PxTouch> touch);
  std::shared_ptr<PxTouch> recycle(int stageX, int stageY, int pointID);

  void handleTouchBegin(kit::TouchEvent& event);
  void handleTouchEnd(kit::TouchEvent& event);
  void handleTouchMove(kit::TouchEvent& event);

  void update() override;
  // Every touch in use goes back to the pool at once, without a swipe.
  void reset() override;
  void onFocus() override {}
  void onFocusLost() override { reset(); }
  void destroy() override;

 private:
  std::shared_ptr<PxTouch> touchOf(int pointID) const;
  PxStageListeners listeners_;
};

}  // namespace pxe

#pragma once

#include <string>

#include "platform/core/Object.h"
#include "pxe/util/IPxDestroyable.h"

namespace pxe {

class PxAnimationController;

// What every animation of a sprite shares: the controller that owns it, its
// name, and the index (in the sprite's frames) of the frame it shows.
//
// `parent` is a plain back-pointer: the controller owns its animations and
// clears the pointer when it lets them go, so a callback that tears the
// controller down in the middle of a step leaves the animation detached
// rather than pointing at freed memory.
class PxBaseAnimation : public kit::Object, public IPxDestroyable {
  KIT_CLASS(PxBaseAnimation)
  PxBaseAnimation(PxAnimationController* parent, std::string name);
  ~PxBaseAnimation() override = default;
  PxBaseAnimation(const PxBaseAnimation&) = delete;
  PxBaseAnimation& operator=(const PxBaseAnimation&) = delete;

  PxAnimationController* parent = nullptr;
  // Empty after destroy.
  std::string name;

  int curIndex() const { return curIndex_; }
  // Stores the index and, while this is the controller's current animation,
  // shows that frame through it.
  virtual int set_curIndex(int value);

  // Detaches from the controller; the animation is not used afterwards.
  void destroy() override;

 protected:
  int curIndex_ = 0;
};

}  // namespace pxe

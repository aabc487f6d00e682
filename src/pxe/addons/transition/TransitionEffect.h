#pragma once

#include <functional>
#include <memory>

#include "pxe/addons/transition/TransitionData.h"
#include "pxe/group/PxSpriteGroup.h"

namespace pxe {

class PxTimer;

// What a transition shows: a group of sprites that moves the screen towards
// covered or uncovered and then reports its finish, once, one timer update
// after the last picture (so that picture is drawn at least once).
class TransitionEffect : public PxSpriteGroup {
  KIT_CLASS(TransitionEffect)
  explicit TransitionEffect(std::shared_ptr<TransitionData> data);
  ~TransitionEffect() override;

  std::function<void()> finishCallback;
  bool finished = false;
  bool _started = false;
  EffectStatus _endStatus = EffectStatus::UNSET;
  double _finalDelayTime = 0.0;
  std::shared_ptr<TransitionData> _data;

  void destroy() override;
  // Begins moving: towards covered for IN, uncovered for anything else.
  virtual void start(EffectStatus status);
  // Shows the given status at once; effects that can, override it.
  virtual void setStatus(EffectStatus status) {}
  void delayThenFinish();
  void onFinish(PxTimer& timer);
};

}  // namespace pxe

#pragma once

#include <functional>
#include <memory>

#include "pxe/PxState.h"
#include "pxe/addons/transition/TransitionData.h"

namespace pxe {

class TransitionEffect;

// The sub-state that plays one transition over a state: it hosts one effect,
// chosen by the data's type, drawn fixed on the default cameras.
class Transition : public PxSubState {
  KIT_CLASS(Transition)
  explicit Transition(std::shared_ptr<TransitionData> data);
  ~Transition() override;

  std::shared_ptr<TransitionEffect> _effect;

  // Reads and writes the effect's; none without an effect.
  std::function<void()> get_finishCallback() const;
  void set_finishCallback(std::function<void()> value);

  void start(EffectStatus status);
  void setStatus(EffectStatus status);
  // The effect for the data's type: a fade for "fade", tiles for "tiles",
  // none for anything else.
  static std::shared_ptr<TransitionEffect> createEffect(const std::shared_ptr<TransitionData>& data);

  // The effect runs twice per frame with the same elapsed time (its group
  // update and once more): tile delays and animations run at double speed,
  // fades follow their tween and are not affected.
  void update(double elapsed) override;
  void destroy() override;
};

}  // namespace pxe

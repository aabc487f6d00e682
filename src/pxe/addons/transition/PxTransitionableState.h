#pragma once

#include <functional>
#include <memory>

#include "pxe/PxState.h"
#include "pxe/addons/transition/TransitionData.h"

namespace pxe {

class Transition;

// A state that plays an in-transition when it is created and an
// out-transition before it lets the engine switch away from it.
//
// The switch handshake: the first switchTo opens the out-transition and
// refuses; further requests are refused and ignored while it runs (the
// first target wins); when the effect has finished, the held target is
// requested again, switchTo now agrees, and the engine switches at the start
// of its next update. A state leaves once: neither flag is ever reset.
class PxTransitionableState : public PxState {
  KIT_CLASS(PxTransitionableState)
  // A state given no records takes the defaults in force when it is built.
  explicit PxTransitionableState(std::shared_ptr<TransitionData> transIn = nullptr,
                                 std::shared_ptr<TransitionData> transOut = nullptr);
  ~PxTransitionableState() override;

  static std::shared_ptr<TransitionData> defaultTransIn;
  static std::shared_ptr<TransitionData> defaultTransOut;
  // The next in-transition is skipped: the state shows at once.
  static bool skipNextTransIn;
  // The next out-transition opens and starts, but the switch goes ahead at once.
  static bool skipNextTransOut;

  std::shared_ptr<TransitionData> transIn;
  std::shared_ptr<TransitionData> transOut;
  bool transOutFinished = false;
  bool _exiting = false;
  std::function<void()> _onExit;

  // A record is set and its type is not "none".
  bool hasTransIn() const;
  bool hasTransOut() const;

  void create() override;
  bool switchTo(const std::shared_ptr<PxState>& nextState) override;
  void destroy() override;

  void transitionIn();
  // Covers the screen, then calls onExit; without an out-transition calls it
  // at once (so callers must pass one).
  void transitionOut(std::function<void()> onExit = nullptr);
  void transitionToState(std::shared_ptr<PxState> nextState);
  // The sub-state for the data; none (and one logged line) for a type that
  // has no effect.
  std::shared_ptr<Transition> createTransition(const std::shared_ptr<TransitionData>& data);
  void finishTransIn();
  void finishTransOut();

 private:
  // Opens a transition showing `shown` and starts it `towards` the other
  // end; `finish` follows its end (at once when it cannot be played).
  void play(const std::shared_ptr<TransitionData>& data, EffectStatus shown, EffectStatus towards,
            void (PxTransitionableState::*finish)());
  // A callback that reaches this state only while it lives.
  std::function<void()> callLater(void (PxTransitionableState::*member)());
};

}  // namespace pxe

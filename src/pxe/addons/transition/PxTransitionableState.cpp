/*
 * Wraps the engine's state switch in two transitions, each played by a Transition opened as a
 * sub-state. On entry, create leads to transitionIn; on exit, switchTo leads through
 * transitionToState and transitionOut, and finishTransOut asks for the switch again. Both
 * directions share play, which differs only in the statuses and the finishing method it is given.
 */
#include "pxe/addons/transition/PxTransitionableState.h"

#include "platform/core/Log.h"
#include "pxe/PxG.h"
#include "pxe/addons/transition/Transition.h"

namespace pxe {

KIT_BIND(PxTransitionableState, PxState, "pxe.addons.transition.PxTransitionableState") {
  b.field("transOutFinished", &PxTransitionableState::transOutFinished);
  b.readOnly("hasTransIn", &PxTransitionableState::hasTransIn);
  b.readOnly("hasTransOut", &PxTransitionableState::hasTransOut);
  b.method("transitionIn", &PxTransitionableState::transitionIn);
  b.method("finishTransIn", &PxTransitionableState::finishTransIn);
  b.method("finishTransOut", &PxTransitionableState::finishTransOut);
}

std::shared_ptr<TransitionData> PxTransitionableState::defaultTransIn;
std::shared_ptr<TransitionData> PxTransitionableState::defaultTransOut;
bool PxTransitionableState::skipNextTransIn = false;
bool PxTransitionableState::skipNextTransOut = false;

PxTransitionableState::PxTransitionableState(std::shared_ptr<TransitionData> in, std::shared_ptr<TransitionData> out)
    : transIn(in ? std::move(in) : defaultTransIn), transOut(out ? std::move(out) : defaultTransOut) {}

PxTransitionableState::~PxTransitionableState() = default;

bool PxTransitionableState::hasTransIn() const { return transIn && transIn->type != "none"; }
bool PxTransitionableState::hasTransOut() const { return transOut && transOut->type != "none"; }

// An override that does not call this gets no in-transition unless it calls transitionIn itself.
void PxTransitionableState::create() {
  PxState::create();
  transitionIn();
}

bool PxTransitionableState::switchTo(const std::shared_ptr<PxState>& nextState) {
  if (!hasTransOut()) return true;
  // This call can already finish the exit, when the transition is skipped or cannot be played; the
  // flag is therefore read afterwards.
  if (!_exiting) transitionToState(nextState);
  return transOutFinished;
}

void PxTransitionableState::destroy() {
  PxState::destroy();
  transIn = nullptr;
  transOut = nullptr;
  _onExit = nullptr;
}

void PxTransitionableState::transitionIn() {
  if (!hasTransIn()) return;
  // The flag is used up only by a state that has an in-transition; otherwise it stays set for a
  // later one.
  if (skipNextTransIn) {
    skipNextTransIn = false;
    finishTransIn();
    return;
  }
  // The screen starts covered and is revealed.
  play(transIn, EffectStatus::FULL, EffectStatus::OUT, &PxTransitionableState::finishTransIn);
}

void PxTransitionableState::transitionToState(std::shared_ptr<PxState> nextState) {
  // Set first, because the exit callback may run inside transitionOut and lead back into switchTo,
  // which must not begin a second exit.
  _exiting = true;
  transitionOut([nextState] { PxG::switchState(nextState); });
  if (skipNextTransOut) {
    skipNextTransOut = false;
    finishTransOut();
  }
}

void PxTransitionableState::transitionOut(std::function<void()> onExit) {
  _onExit = std::move(onExit);
  if (!hasTransOut()) {
    if (_onExit) _onExit();
    return;
  }
  play(transOut, EffectStatus::EMPTY, EffectStatus::IN, &PxTransitionableState::finishTransOut);
}

void PxTransitionableState::play(const std::shared_ptr<TransitionData>& data, EffectStatus shown,
                                 EffectStatus towards, void (PxTransitionableState::*finish)()) {
  auto trans = createTransition(data);
  if (!trans) {
    // Nothing can play it: carry on as if it had finished.
    (this->*finish)();
    return;
  }
  // The starting picture is set before the sub-state opens, and the callback before the effect
  // starts, so an effect that ends at once is still noticed.
  trans->setStatus(shown);
  openSubState(trans);
  trans->set_finishCallback(callLater(finish));
  trans->start(towards);
}

std::shared_ptr<Transition> PxTransitionableState::createTransition(const std::shared_ptr<TransitionData>& data) {
  if (!data) return nullptr;
  // These types must match those in Transition::createEffect. A Transition without an effect drops
  // its finish callback, and the state would wait for it forever.
  if (data->type != "fade" && data->type != "tiles") {
    kit::logWarning("Transition type \"" + data->type + "\" has no effect; the state switches without one");
    return nullptr;
  }
  return std::make_shared<Transition>(data);
}

void PxTransitionableState::finishTransIn() { closeSubState(); }

void PxTransitionableState::finishTransOut() {
  // Must precede onExit, whose repeated request makes switchTo return this flag.
  transOutFinished = true;
  // On the way out the cover stays open and drawn until the engine switches.
  if (!_exiting) closeSubState();
  if (_onExit) {
    auto onExit = _onExit;  // it may replace itself
    onExit();
  }
}

std::function<void()> PxTransitionableState::callLater(void (PxTransitionableState::*member)()) {
  // The effect keeps this callback, so a strong pointer would let the state's own sub-state keep
  // it alive.
  std::weak_ptr<PxTransitionableState> self =
      std::static_pointer_cast<PxTransitionableState>(shared_from_this());
  return [self, member] {
    if (auto state = self.lock()) ((*state).*member)();
  };
}

}  // namespace pxe

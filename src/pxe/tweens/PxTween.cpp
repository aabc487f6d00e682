/*
 * Counts elapsed time for one tween, turns it into scale, and handles the end of a run as a
 * separate step. update() just raises `finished`; the manager later calls finish(), which counts
 * the run, fires onComplete and, by kind, ends the tween or restarts it. An ending tween goes
 * inactive and starts its chain before it is removed, because destroy() clears both the chain and
 * the manager pointer that the chain needs. The static factories forward to globalManager.
 */
#include "pxe/tweens/PxTween.h"

#include <algorithm>
#include <cmath>

namespace pxe {

std::shared_ptr<PxTweenManager> PxTween::globalManager;

PxTween::PxTween(TweenOptions options, std::shared_ptr<PxTweenManager> m) {
  // Fills in a missing type first, as the next line dereferences it.
  options = resolveTweenOptions(std::move(options));
  set_type(*options.type);
  onStart = std::move(options.onStart);
  onUpdate = std::move(options.onUpdate);
  onComplete = std::move(options.onComplete);
  ease = options.ease;
  setDelays(options.startDelay.value_or(0), options.loopDelay.value_or(0));
  // Kept as a weak pointer: the manager's list owns its tweens, and a strong pointer back would
  // keep both alive.
  manager = m ? m : globalManager;
}

TweenOptions PxTween::resolveTweenOptions(TweenOptions options) {
  if (!options.type) options.type = TweenType::ONESHOT;
  return options;
}

bool PxTween::set_active(bool value) {
  active_ = value;
  // A restart requested while inactive is remembered. Turning active starts that run now; setting
  // false again leaves it waiting.
  if (_waitingForRestart) restart();
  return value;
}

int32_t PxTween::set_type(int32_t value) {
  // No flags at all means ONESHOT, and a direction without a kind gets PERSIST, so 16 becomes 17.
  if (value == 0)
    value = TweenType::ONESHOT;
  else if (value == TweenType::BACKWARD)
    value = TweenType::PERSIST | TweenType::BACKWARD;
  type_ = value;
  backward = (type_ & TweenType::BACKWARD) != 0;
  return type_;
}

double PxTween::set_startDelay(double value) {
  // The sign is dropped: -2 becomes a delay of 2.
  startDelay_ = std::fabs(value);
  // Before the first run has ended, the start delay is the one in use; later runs wait the loop
  // delay.
  if (executions == 0) _delayToUse = startDelay_;
  return startDelay_;
}

double PxTween::set_loopDelay(double value) {
  double d = std::fabs(value);
  if (executions > 0) {
    // Keeps the progress of the current run and adds any extra wait.
    _secondsSinceStart =
        duration * (std::max(_secondsSinceStart - _delayToUse, 0.0) / duration) + std::max(d - loopDelay_, 0.0);
    _delayToUse = d;
  }
  loopDelay_ = d;
  return loopDelay_;
}

PxTween& PxTween::setDelays(double startDelay, double loopDelay) {
  set_startDelay(startDelay);
  set_loopDelay(loopDelay);
  return *this;
}

PxTween& PxTween::start() {
  _waitingForRestart = false;
  _secondsSinceStart = 0;
  _delayToUse = executions > 0 ? loopDelay_ : startDelay_;
  if (duration == 0) {
    active_ = false;
    return *this;
  }
  // Cleared so that onStart fires again in the new run.
  _running = false;
  finished = false;
  active_ = true;
  return *this;
}

void PxTween::update(double elapsed) {
  double delay = executions > 0 ? loopDelay_ : startDelay_;
  _secondsSinceStart += elapsed;
  // During the delay scale keeps its earlier value and no callback fires.
  if (_secondsSinceStart < delay) return;

  // std::max hands a NaN difference through, as it should.
  scale = std::max(_secondsSinceStart - delay, 0.0) / duration;
  if (ease) scale = ease(scale);
  // Flipped after easing, not before: quadIn at half time gives 0.25, so a backward run shows
  // 0.75.
  if (backward) scale = 1 - scale;
  if (_secondsSinceStart > delay && !_running) {
    _running = true;
    onStart(*this);
  }
  if (_secondsSinceStart >= delay + duration) {
    // Sets the exact end value, whatever the overshoot or the curve gave; expoInOut(1), for one,
    // is about 0.9995. onUpdate is not called for this last step.
    scale = backward ? 0 : 1;
    finished = true;
  } else {
    onUpdate(*this);
  }
}

int32_t PxTween::runKind(int32_t type) {
  // Without the direction bit, PERSIST | BACKWARD ends just as PERSIST does.
  int32_t kind = type & ~TweenType::BACKWARD;
  if (kind == TweenType::PERSIST || kind == TweenType::LOOPING || kind == TweenType::PINGPONG ||
      kind == TweenType::ONESHOT)
    return kind;
  // A mix of kinds: the one that keeps the tween going wins, so the tween
  // neither stalls at its end nor completes again on every frame.
  if (kind & TweenType::PINGPONG) return TweenType::PINGPONG;
  if (kind & TweenType::LOOPING) return TweenType::LOOPING;
  if (kind & TweenType::PERSIST) return TweenType::PERSIST;
  return TweenType::ONESHOT;
}

void PxTween::finish() {
  // Counted before onComplete, so the callback sees this run included and a restart picks the loop
  // delay.
  ++executions;
  onComplete(*this);
  // Read after onComplete, so a type set in that callback decides how this run ends.
  int32_t kind = runKind(type_);
  if (kind == TweenType::PERSIST || kind == TweenType::ONESHOT) {
    onEnd();
    _secondsSinceStart = startDelay_ + duration;
    if (kind == TweenType::ONESHOT)
      if (auto m = manager.lock()) m->remove(this, true);
    return;
  }
  // Folds the overshoot back into one run: with delay 0.5, duration 1 and time 1.75, the time
  // becomes 0.75 and scale 0.25. The restart below then counts an active tween from 0 again, so
  // the remainder lives on in scale alone.
  _secondsSinceStart = std::fmod(_secondsSinceStart - _delayToUse, duration) + _delayToUse;
  scale = std::max(_secondsSinceStart - _delayToUse, 0.0) / duration;
  if (ease && scale > 0 && scale < 1) scale = ease(scale);
  if (kind == TweenType::PINGPONG) {
    // The new direction applies to the scale just computed: turning backward makes 0.25 into 0.75.
    backward = !backward;
    if (backward) scale = 1 - scale;
  }
  restart();
}

void PxTween::onEnd() {
  setVarsOnEnd();
  processTweenChain();
}

void PxTween::cancel() {
  onEnd();
  if (auto m = manager.lock()) m->remove(this, true);
}

void PxTween::destroy() {
  ease = nullptr;
  onStart = nullptr;
  onUpdate = nullptr;
  onComplete = nullptr;
  manager.reset();
  _chainedTweens.clear();
  _nextTweenInChain = nullptr;
}

// The base drives no object; a subclass that does must override this, or cancelling by object
// passes it over.
bool PxTween::isTweenOf(const kit::Object*, std::optional<std::string_view>) const { return false; }

void PxTween::restart() {
  if (active_)
    start();
  else
    _waitingForRestart = true;
}

void PxTween::setVarsOnEnd() {
  set_active(false);
  _running = false;
  finished = true;
}

// A second call adds to the queue instead of replacing it.
void PxTween::setChain(std::vector<std::shared_ptr<PxTween>> tweens) {
  if (_chainedTweens.empty())
    _chainedTweens = std::move(tweens);
  else
    _chainedTweens.insert(_chainedTweens.end(), tweens.begin(), tweens.end());
}

void PxTween::processTweenChain() {
  if (_chainedTweens.empty()) return;
  _nextTweenInChain = _chainedTweens.front();
  // Taken out before the hand-over, so that the next tween does not receive itself: with B, C and
  // D queued, B starts and gets C and D.
  _chainedTweens.erase(_chainedTweens.begin());
  doNextTween(_nextTweenInChain);
  _chainedTweens.clear();
}

void PxTween::doNextTween(const std::shared_ptr<PxTween>& tween) {
  if (!tween) return;
  // A tween that is already active keeps its run and is not added again, since add() makes no
  // duplicate check. It still takes over the rest of the chain.
  if (!tween->active()) {
    tween->start();
    if (auto m = manager.lock()) m->add(tween);
  }
  // The rest of the chain travels with the next tween.
  if (!_chainedTweens.empty()) tween->setChain(_chainedTweens);
}

namespace {
PxTweenManager& global() {
  if (!PxTween::globalManager) throw PxTweenError("There is no tween manager before the game is created.");
  return *PxTween::globalManager;
}
}  // namespace

std::shared_ptr<VarTween> PxTween::tween(std::shared_ptr<kit::Object> object, PxTweenValues values, double duration,
                                         TweenOptions options) {
  return global().tween(std::move(object), std::move(values), duration, std::move(options));
}

std::shared_ptr<NumTween> PxTween::num(double fromValue, double toValue, double duration, TweenOptions options,
                                       PxNumTweenFunction tweenFunction) {
  return global().num(fromValue, toValue, duration, std::move(options), std::move(tweenFunction));
}

std::shared_ptr<LinearMotion> PxTween::linearMotion(std::shared_ptr<PxObject> object, double fromX, double fromY,
                                                    double toX, double toY, double durationOrSpeed,
                                                    bool useDuration, TweenOptions options) {
  return global().linearMotion(std::move(object), fromX, fromY, toX, toY, durationOrSpeed, useDuration,
                                     std::move(options));
}

void PxTween::cancelTweensOf(const kit::Object* object, const std::vector<std::string>& fieldPaths) {
  // With no manager there is nothing to cancel, so this does nothing where the factories throw.
  if (globalManager) globalManager->cancelTweensOf(object, fieldPaths);
}

}  // namespace pxe

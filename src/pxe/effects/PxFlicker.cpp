/*
 * Blinks objects with pooled flickers, each driven by its own looping timer. A registry keyed by
 * object holds the running flicker, and flicker replaces, reuses or releases that entry before
 * starting another. Each timer tick toggles visibility, and the last one sets the final
 * visibility, calls back and releases. Release leaves the registry before the flicker enters the
 * pool, and a generation counter tells callbacks' restarts apart from the run that called them.
 */
#include "pxe/effects/PxFlicker.h"

#include <cmath>
#include <limits>

#include "pxe/PxG.h"
#include "pxe/PxObject.h"
#include "pxe/util/PxTimer.h"

namespace pxe {

PxPool<PxFlicker>& PxFlicker::pool() {
  // Never destroyed, like the other pools: flickers may be released during shutdown.
  static PxPool<PxFlicker>* shared = new PxPool<PxFlicker>();
  return *shared;
}

PxFlicker::Registry& PxFlicker::boundObjects() {
  static Registry* registry = new Registry();
  return *registry;
}

std::shared_ptr<PxFlicker> PxFlicker::flicker(const std::shared_ptr<PxObject>& object, double duration,
                                              double interval, bool endVisibility, bool restart,
                                              PxFlickerCallback completionCallback,
                                              PxFlickerCallback progressCallback) {
  if (!object) return nullptr;
  Registry& bound = boundObjects();
  if (auto it = bound.find(object); it != bound.end()) {
    // A stale entry is released even without restart, since returning it would hand back a flicker
    // that no longer blinks.
    if (it->second->isStale())
      it->second->release();
    else if (!restart)
      return it->second;
    else
      stopFlickering(object);
  }
  if (interval <= 0) interval = PxG::elapsed;
  // A zero interval would divide by zero and make a timer of zero length:
  // blink once per engine step instead.
  if (!(interval > 0)) interval = 1.0 / (PxG::updateFramerate() > 0 ? PxG::updateFramerate() : 60);
  std::shared_ptr<PxFlicker> f = pool().get();
  f->start(object, duration, interval, endVisibility, std::move(completionCallback), std::move(progressCallback));
  bound[object] = f;
  return f;
}

void PxFlicker::stopFlickering(const std::shared_ptr<PxObject>& object) {
  Registry& bound = boundObjects();
  auto it = bound.find(object);
  if (it == bound.end()) return;
  // This copy keeps the flicker alive while stop erases the registry entry that the iterator
  // refers to.
  std::shared_ptr<PxFlicker> f = it->second;
  f->stop();
}

bool PxFlicker::isFlickering(const std::shared_ptr<PxObject>& object) {
  Registry& bound = boundObjects();
  auto it = bound.find(object);
  if (it == bound.end()) return false;
  if (!it->second->isStale()) return true;
  // The query also cleans up: a stale flicker leaves the registry here.
  it->second->release();
  return false;
}

bool PxFlicker::isStale() const { return !timer || (!timer->finished && !timer->_inManager); }

void PxFlicker::start(const std::shared_ptr<PxObject>& target, double newDuration, double newInterval,
                      bool newEndVisibility, PxFlickerCallback completion, PxFlickerCallback progress) {
  ++_generation;
  object = target;
  duration = newDuration;
  interval = newInterval;
  endVisibility = newEndVisibility;
  completionCallback = std::move(completion);
  progressCallback = std::move(progress);
  // A duration of 1 with an interval of 0.25 gives 4 loops. A duration shorter than the interval
  // gives 0, and then the ending in flickerProgress is never reached.
  double quotient = std::trunc(duration / interval);
  // Beyond the range of a loop count the flicker is as good as endless.
  int32_t loops = std::isnan(quotient)                                   ? 0
                  : quotient >= std::numeric_limits<int32_t>::max()      ? std::numeric_limits<int32_t>::max()
                  : quotient <= -std::numeric_limits<int32_t>::max()     ? std::numeric_limits<int32_t>::max()
                                                                         : static_cast<int32_t>(quotient);
  // The flicker owns the timer, so a strong reference in the timer's callback would form a cycle.
  std::weak_ptr<PxFlicker> self = weak_from_this();
  timer = std::make_shared<PxTimer>();
  timer->start(interval, [self](PxTimer& t) {
    if (auto f = self.lock()) f->flickerProgress(t);
  }, loops);
}

void PxFlicker::flickerProgress(PxTimer& t) {
  std::shared_ptr<PxFlicker> keep = shared_from_this();
  std::shared_ptr<PxObject> target = object.lock();
  if (!target) {
    // The object is gone: nothing left to blink.
    t.cancel();
    release();
    return;
  }
  uint64_t generation = _generation;
  target->set_visible(!target->visible());
  progressCallback(*this);
  if (_generation != generation) return;  // the callback restarted this flicker object
  if (t.loops > 0 && t._loopsCounter == t.loops) {
    // The toggles alone don't decide the final state: after 3 of them an object that began visible
    // is hidden, so it is set explicitly.
    target->set_visible(endVisibility);
    completionCallback(*this);
    // If the completion callback started this same flicker again, releasing it now would end the
    // new run.
    if (_generation == generation) release();
  }
}

void PxFlicker::stop() {
  std::shared_ptr<PxFlicker> keep = shared_from_this();
  if (timer) timer->cancel();
  if (auto target = object.lock()) target->set_visible(true);
  release();
}

void PxFlicker::release() {
  std::shared_ptr<PxFlicker> keep = shared_from_this();
  Registry& bound = boundObjects();
  // Keys compare by ownership, so the entry is found even after the object has died. The identity
  // check spares another flicker registered for the same object.
  auto it = bound.find(object);
  if (it != bound.end() && it->second.get() == this) bound.erase(it);
  pool().put(keep);
}

void PxFlicker::destroy() {
  object.reset();
  // The timer must not call a pooled (or reused) flicker back.
  if (timer) timer->destroy();
  timer = nullptr;
  completionCallback = nullptr;
  progressCallback = nullptr;
}

}  // namespace pxe

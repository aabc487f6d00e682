#include "pxe/util/PxTimer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pxe {

std::shared_ptr<PxTimerManager> PxTimer::globalManager;

PxTimer::PxTimer(std::shared_ptr<PxTimerManager> m) : manager(m ? m : globalManager) {}

std::shared_ptr<PxTimer> PxTimer::start(double newTime, PxTimerCallback callback, int32_t newLoops) {
  std::shared_ptr<PxTimer> self = shared_from_this();
  if (auto m = manager.lock(); m && !_inManager) {
    m->add(self);
    _inManager = true;
  }
  time = std::fabs(newTime);
  // The magnitude of INT32_MIN does not fit; it is as good as for ever.
  loops = newLoops == INT32_MIN ? INT32_MAX : std::abs(newLoops);
  active = true;
  finished = false;
  onComplete = std::move(callback);
  _timeCounter = 0;
  _loopsCounter = 0;
  return self;
}

std::shared_ptr<PxTimer> PxTimer::reset(double newLength) {
  if (newLength < 0) newLength = time;
  return start(newLength, onComplete, loops);
}

void PxTimer::cancel() {
  finished = true;
  active = false;
  if (auto m = manager.lock(); m && _inManager) {
    m->remove(this);
    _inManager = false;
  }
}

void PxTimer::update(double elapsed) {
  _timeCounter += elapsed;
  if (time <= 0) {
    // Zero-length loops are counted, not iterated: a finite number completes
    // at once, an endless timer completes one per update (iterating would
    // never end).
    if (_timeCounter >= time && active && !finished) {
      _loopsCounter = loops > 0 ? std::max(loops, _loopsCounter + 1) : _loopsCounter + 1;
      finished = loops > 0;
    }
    return;
  }
  while (_timeCounter >= time && active && !finished) {
    _timeCounter -= time;
    ++_loopsCounter;
    if (loops > 0 && _loopsCounter >= loops) finished = true;
  }
}

void PxTimer::onLoopFinished() {
  if (finished) cancel();
  onComplete(*this);
}

void PxTimer::destroy() { onComplete = nullptr; }

}  // namespace pxe

/*
 * Holds the timers that PxTimer::start adds and PxTimer::cancel removes, and advances them in two
 * passes. The constructor hooks clear onto the state-switch signal of the front end present at
 * that moment; without one, no switch empties the list.
 */
#include "pxe/util/PxTimerManager.h"

#include "pxe/PxG.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"
#include "pxe/util/PxTimer.h"

namespace pxe {

KIT_BIND(PxTimerManager, PxBasic, "pxe.util.PxTimerManager") {}

PxTimerManager::PxTimerManager() {
  visible_ = false;
  _signals = PxG::signals;
  if (PxG::signals) PxG::signals->preStateSwitch.add(this, &PxTimerManager::clear);
}

PxTimerManager::~PxTimerManager() { stopListening(); }

void PxTimerManager::stopListening() {
  if (auto signals = _signals.lock()) signals->preStateSwitch.remove(this, &PxTimerManager::clear);
  // Forgetting the front end makes a second call harmless, as when the destructor follows destroy.
  _signals.reset();
}

void PxTimerManager::add(const std::shared_ptr<PxTimer>& timer) {
  if (timer) _timers.push_back(timer);
}

void PxTimerManager::remove(const PxTimer* timer) {
  for (size_t i = 0; i < _timers.size(); ++i) {
    if (_timers[i].get() != timer) continue;
    // The order of the others is not kept: the last timer fills the hole.
    _timers[i] = std::move(_timers.back());
    _timers.pop_back();
    return;
  }
}

void PxTimerManager::clear() {
  for (const auto& timer : _timers) timer->_inManager = false;
  _timers.clear();
}

void PxTimerManager::update(double elapsed) {
  // Made on first use only, so an update in which no loop ends allocates nothing.
  std::vector<std::shared_ptr<PxTimer>> completed;
  for (size_t i = 0; i < _timers.size(); ++i) {
    std::shared_ptr<PxTimer> timer = _timers[i];
    // The negated comparison also skips a timer whose time is not a number.
    if (!timer->active || timer->finished || !(timer->time >= 0)) continue;
    int32_t before = timer->_loopsCounter;
    timer->update(elapsed);
    // Comparing counters queues a timer once even if this update completed three of its loops.
    if (timer->_loopsCounter != before) completed.push_back(std::move(timer));
  }
  // Callbacks may start or cancel timers and so change _timers, which is why this walks a separate
  // list that shares ownership.
  for (const auto& timer : completed) timer->onLoopFinished();
}

void PxTimerManager::destroy() {
  clear();
  stopListening();
  PxBasic::destroy();
}

}  // namespace pxe

#pragma once

#include <cstdint>
#include <memory>

#include "pxe/util/IPxDestroyable.h"
#include "pxe/util/PxCallback.h"
#include "pxe/util/PxTimerManager.h"

namespace pxe {

class PxTimer;
using PxTimerCallback = PxCallback<PxTimer&>;

// A countdown driven by the frame loop: after every `time` seconds of game
// time it calls back, for `loops` loops (0 = until cancelled). It counts only
// while its manager advances it, and gets at most one callback per update
// however many loops that update completed.
//
//   std::make_shared<PxTimer>()->start(0.5, [](PxTimer&) { ... });
class PxTimer : public std::enable_shared_from_this<PxTimer>, public IPxDestroyable {
 public:
  // The timer manager of the plug-in front end; null until it exists.
  static std::shared_ptr<PxTimerManager> globalManager;

  // A timer of the given manager, or of the global one.
  explicit PxTimer(std::shared_ptr<PxTimerManager> manager = nullptr);
  ~PxTimer() override = default;

  std::weak_ptr<PxTimerManager> manager;
  // Seconds per loop; never negative.
  double time = 0;
  // Loops to run, 0 for ever; never negative.
  int32_t loops = 0;
  // A running timer cleared by hand is paused: it keeps its counters.
  bool active = false;
  bool finished = false;
  PxTimerCallback onComplete;
  double _timeCounter = 0;
  int32_t _loopsCounter = 0;
  bool _inManager = false;

  // (Re)starts from zero; negative time and loops count as their absolute
  // values. The timer must be held by a shared_ptr.
  std::shared_ptr<PxTimer> start(double time = 1.0, PxTimerCallback onComplete = nullptr, int32_t loops = 1);
  // Restarts with the same callback and loops; a negative length keeps `time`.
  std::shared_ptr<PxTimer> reset(double newLength = -1);
  void cancel();
  // Counts the elapsed time into loops (called by the manager).
  void update(double elapsed);
  // Ends a finished timer, then calls back (called by the manager).
  void onLoopFinished();
  // Drops the callback; the timer itself keeps counting.
  void destroy() override;
};

}  // namespace pxe

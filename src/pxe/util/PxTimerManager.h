#pragma once

#include <memory>
#include <vector>

#include "pxe/PxBasic.h"

namespace pxe {

class PxTimer;
class SignalFrontEnd;

// The plug-in that advances timers once per engine update. It advances every
// running timer first and only then calls back, in list order, each timer
// that completed at least one loop, so callbacks never see half-advanced
// timers. Every state switch empties the list.
class PxTimerManager : public PxBasic {
  KIT_CLASS(PxTimerManager)
  PxTimerManager();
  ~PxTimerManager() override;

  // Called by PxTimer only.
  void add(const std::shared_ptr<PxTimer>& timer);
  void remove(const PxTimer* timer);

  // Drops every timer from the list without cancelling it. The timers no
  // longer count as managed, so starting one of them again brings it back.
  void clear();
  void update(double elapsed) override;
  void destroy() override;

  const std::vector<std::shared_ptr<PxTimer>>& timers() const { return _timers; }

 private:
  void stopListening();

  std::vector<std::shared_ptr<PxTimer>> _timers;
  // The front end whose pre-switch signal calls clear (it may be replaced
  // while this manager lives, in tests).
  std::weak_ptr<SignalFrontEnd> _signals;
};

}  // namespace pxe

#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "pxe/util/IPxDestroyable.h"
#include "pxe/util/PxCallback.h"
#include "pxe/util/PxPool.h"

namespace pxe {

class PxObject;
class PxTimer;
class PxFlicker;
using PxFlickerCallback = PxCallback<PxFlicker&>;

// Makes an object blink: a looping timer toggles its visibility every
// `interval` seconds for `duration` seconds, then leaves it visible or hidden
// as asked and calls back. At most one flicker runs per object; finished
// flickers go back to a pool.
class PxFlicker : public std::enable_shared_from_this<PxFlicker>, public IPxDestroyable {
 public:
  // Starts a flicker. On an object that flickers already, `restart` stops the
  // running one first (the object is made visible, nothing is called back);
  // without it the running one is returned unchanged. An interval of 0 or
  // less is the current update's elapsed time (one engine step when that is 0).
  static std::shared_ptr<PxFlicker> flicker(const std::shared_ptr<PxObject>& object, double duration = 1,
                                            double interval = 0.04, bool endVisibility = true, bool restart = true,
                                            PxFlickerCallback completionCallback = nullptr,
                                            PxFlickerCallback progressCallback = nullptr);
  static void stopFlickering(const std::shared_ptr<PxObject>& object);
  static bool isFlickering(const std::shared_ptr<PxObject>& object);

  // The object that blinks; not owned (a flicker never keeps it alive).
  std::weak_ptr<PxObject> object;
  bool endVisibility = false;
  std::shared_ptr<PxTimer> timer;
  PxFlickerCallback completionCallback;
  PxFlickerCallback progressCallback;
  double duration = 0;
  double interval = 0;

  void start(const std::shared_ptr<PxObject>& object, double duration, double interval, bool endVisibility,
             PxFlickerCallback completionCallback, PxFlickerCallback progressCallback);
  // The timer's callback: one toggle, and the end after the last loop.
  void flickerProgress(PxTimer& timer);
  // Stops at once: the object is made visible, nothing is called back.
  void stop();
  // Leaves the registry and goes back to the pool.
  void release();
  void destroy() override;

  static PxPool<PxFlicker>& pool();

 private:
  using Registry = std::map<std::weak_ptr<PxObject>, std::shared_ptr<PxFlicker>, std::owner_less<>>;
  static Registry& boundObjects();
  // A registered flicker whose timer was dropped by a state switch blinks no more.
  bool isStale() const;

  // Counts the starts of this (pooled, reused) object, so that the end of one
  // flicker never releases the next flicker that reused it.
  uint64_t _generation = 0;
};

}  // namespace pxe

#include "platform/gfx/FramePacer.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"

namespace kit {

void FramePacer::endFrame(Fences& fences) {
  Fence oldest = fences_.front();
  std::move(fences_.begin() + 1, fences_.end(), fences_.begin());
  fences_.back() = fences.place();
  if (!oldest) return;
  if (probe_) {
    // Unpaced: the frame's own fence is not waited for; the probe says when
    // frames finish again.
    const Wait probed = fences.wait(probe_, true);
    if (probed == Wait::TimedOut) {
      fences.drop(oldest);
      return;
    }
    fences.drop(probe_);
    probe_ = nullptr;
    if (probed == Wait::Failed) {
      // A fence the driver no longer knows says nothing; a newer one will.
      probe_ = oldest;
      return;
    }
    logInfo("the graphics driver finishes frames again; frames are paced by it again");
    fences.drop(oldest);
    return;
  }
  if (fences.wait(oldest, false) == Wait::Done) {
    fences.drop(oldest);
    return;
  }
  probe_ = oldest;
  logWarning("the graphics driver has not finished a frame in " + std::to_string(kBoundSeconds) +
             " s; frames are not paced by it until it does");
}

void FramePacer::release(Fences& fences) {
  for (Fence& fence : fences_) {
    if (fence) fences.drop(fence);
    fence = nullptr;
  }
  if (probe_) fences.drop(probe_);
  probe_ = nullptr;
}

}  // namespace kit

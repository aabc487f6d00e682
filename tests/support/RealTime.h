#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace support {

// How long a test waits for work that takes real time (a loader or saving
// thread, a state that loads on one, the audio thread) before it fails: far
// longer than the work takes, however busy the machine. Only a fault reaches
// it, so no test waits on a count of frames for such work.
inline constexpr std::chrono::minutes kRealTimeBound{1};

// Runs `step` (frames, posted work) with a little real time left to the
// other threads after each, until `done` holds; false when it still does
// not once the bound has passed. `done` is asked once a round, so that it
// may do work of its own.
inline bool waitUntil(const std::function<bool()>& done, const std::function<void()>& step,
                      std::chrono::milliseconds pause = std::chrono::milliseconds(1),
                      std::chrono::milliseconds bound = kRealTimeBound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    step();
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
  }
}

}  // namespace support

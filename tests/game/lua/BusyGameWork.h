#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "game/lua/LuaSandbox.h"
#include "game/lua/ModchartState.h"

namespace game::test {

// This thread's processor time: what the script budget counts.
inline double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// `threadClock()`: this thread's processor time in seconds, for a script
// that keeps itself busy for a given share of a call's or a frame's own
// time. A plain function of the script's state, not a game call, so that
// the time spent in it is the script's own. `os.clock` would not do: it
// counts every thread of the process, which on a busy machine run on while
// the script's thread waits for a core.
inline void addThreadClock() {
  lua_State* L = ModchartState::lua;
  lua_pushcfunction(L, [](lua_State* state) -> int {
    lua_pushnumber(state, threadSeconds());
    return 1;
  });
  setRawGlobal(L, "threadClock");
}

// A game function `gameWork(seconds)` that keeps the processor busy for that
// long (at most a second) of this thread's own time, as loading a large
// picture for the script would; `blockingWork(seconds)`; and `threadClock()`.
inline void addGameWork(ModchartState& host) {
  host.addCallback("gameWork", [](const std::vector<kit::Value>& a) {
    const double until = threadSeconds() + std::min(a.empty() ? 0.0 : a[0].asFloat(0), 1.0);
    while (threadSeconds() < until) {
    }
    return kit::Value();
  });
  // `blockingWork(seconds)`: waits that long (at most a second) without the
  // processor, as a load waiting on the disk or the driver would.
  host.addCallback("blockingWork", [](const std::vector<kit::Value>& a) {
    const double seconds = std::clamp(a.empty() ? 0.0 : a[0].asFloat(0), 0.0, 1.0);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return kit::Value();
  });
  addThreadClock();
}

}  // namespace game::test

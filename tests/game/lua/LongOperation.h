#pragma once

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/lua/LuaSandbox.h"
#include "game/lua/ModchartState.h"
#include "platform/core/Log.h"

namespace game::test {

// One operation of a script that runs in C for as long as the test likes:
// `held()` blocks the script's thread until the test lets it go. What a
// compile, a table rebuilt or a collection does for seconds, made exact.
class HeldOperation {
 public:
  // Never destroyed: a thread may still wait in it while the process exits.
  static HeldOperation& instance() {
    static auto* held = new HeldOperation;
    return *held;
  }
  // Puts `held` into the open script's state, closed.
  void install() {
    {
      std::lock_guard lock(mutex_);
      open_ = false;
      entered_ = false;
    }
    lua_pushcfunction(ModchartState::lua, [](lua_State*) -> int {
      auto& held = instance();
      std::unique_lock lock(held.mutex_);
      held.entered_ = true;
      held.wake_.wait(lock, [&] { return held.open_; });
      return 0;
    });
    setRawGlobal(ModchartState::lua, "held");
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    wake_.notify_all();
  }
  bool entered() {
    std::lock_guard lock(mutex_);
    return entered_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool open_ = true;
  bool entered_ = false;
};

// Waits until `done()`, for at most `seconds` (a bound that fails clearly,
// never a measure of the machine).
template <class Done>
bool waitFor(Done&& done, double seconds = 300) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Scripts abandoned by a test end before the next test.
inline void waitForAbandonedScripts() {
  EXPECT_TRUE(waitFor([] { return ModchartState::abandonedRunning() == 0; }))
      << "an abandoned script still runs after 300 s";
}

// The threads of this process.
inline int threadCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') ++count;
    closedir(dir);
  }
  return count;
}

// The lines logged meanwhile, from any thread.
class LogLines {
 public:
  LogLines() {
    previous_ = kit::setLogSink([this](kit::LogLevel, std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~LogLines() { kit::setLogSink(std::move(previous_)); }
  int count(const std::string& part) {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& line : lines_)
      if (line.find(part) != std::string::npos) ++n;
    return n;
  }
  std::string all() {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const auto& line : lines_) text += line + "\n";
    return text;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
  kit::LogSink previous_;
};

// Number keys that all share one slot of the virtual machine's table hash,
// at every table size up to 2^17 slots: whole numbers in [2^52, 2^53),
// whose double's two 32-bit halves the hash mixes as
//   lo ^= hi; hi = rol(hi, 14); lo -= hi; hi = rol(hi, 5); hi ^= lo; hi -= rol(lo, 13)
// (hi shifted left once first). For a fixed high half the low 17 bits of
// the result depend on bits 0-16 and 19-31 of `a` = (lo ^ hi) - rol(hi, 14)
// only, so each choice of bits 0-3 and 19-31 gives bits 0-16 outright:
// 32768 keys for each high half, found in 2^17 steps. `moreKeys(wanted,
// steps)` adds to the global `collide` a few steps at a time, and is true
// once it holds `wanted` keys.
inline const char* const kCollidingKeys = R"lua(
collide = {}
local band, bor, bxor, lshift, rshift, rol, tobit = bit.band, bit.bor, bit.bxor, bit.lshift, bit.rshift, bit.rol, bit.tobit
local m, x = 0, 0
function moreKeys(wanted, steps)
  local hi = lshift(0x43300000 + m, 1)
  local K, B = band(rol(hi, 19), 0x1FFFF), rol(hi, 14)
  for _ = 1, steps do
    if #collide >= wanted then return true end
    if x >= 0x20000 then m, x = m + 1, 0 return false end
    local l, h = band(x, 15), rshift(x, 4)
    local alow = bxor(band(bor(h, lshift(l, 13)), 0x1FFFF), K)
    if band(alow, 15) == l then
      for free = 0, 3 do
        local lo = bxor(tobit(bor(alow, lshift(free, 17), lshift(h, 19)) + B), hi)
        collide[#collide + 1] = 2^52 + m * 2^32 + lo % 2^32
      end
    end
    x = x + 1
  end
  return #collide >= wanted
end
-- A table constructor of the first n keys, as text.
function constructor(n)
  local parts = {}
  for i = 1, n do parts[i] = string.format("[%.0f]=1,", collide[i]) end
  return "return {" .. table.concat(parts) .. "}"
end
)lua";

}  // namespace game::test

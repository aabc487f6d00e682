#include "platform/core/Milestones.h"

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Parse.h"

namespace kit {
namespace {

// Where /proc cannot tell the start: this library's static set-up, which
// comes after the dynamic loader's work but before main.
const auto staticStart = std::chrono::steady_clock::now();

double sinceStaticStart() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - staticStart).count();
}

struct MilestoneState {
  std::mutex mutex;
  std::set<std::string> reported;
  MilestoneListener listener;
};

MilestoneState& milestones() {
  static MilestoneState state;
  return state;
}

}  // namespace

double millisecondsSinceProcessStart() {
  // Field 22 of /proc/self/stat is the start in clock ticks after boot; the
  // name in field 2 may hold blanks and parentheses, so fields are counted
  // from its closing parenthesis.
  std::ifstream file("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  timespec now{};
  const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
  if (close == std::string::npos || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
    return sinceStaticStart();
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  unsigned long long startTicks = 0;
  for (int index = 3; index <= 22 && fields >> field; ++index)
    if (index == 22) startTicks = std::strtoull(field.c_str(), nullptr, 10);
  const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
  const double startMs = static_cast<double>(startTicks) * 1000.0 / static_cast<double>(ticksPerSecond);
  const double elapsed = nowMs - startMs;
  // A clock that disagrees with the kernel's record (time namespaces) gives
  // nonsense: the static start is then the better guess.
  const double fallback = sinceStaticStart();
  return (elapsed >= fallback && elapsed < fallback + 60'000.0) ? elapsed : fallback;
}

void reportMilestone(const std::string& name) {
  MilestoneListener listener;
  {
    auto& state = milestones();
    std::lock_guard lock(state.mutex);
    if (!state.reported.insert(name).second) return;
    listener = state.listener;
  }
  logInfo(name + " after " + numberText(std::round(millisecondsSinceProcessStart())) + " ms");
  if (listener) listener(name);
}

MilestoneListener setMilestoneListener(MilestoneListener listener) {
  auto& state = milestones();
  std::lock_guard lock(state.mutex);
  MilestoneListener old = std::move(state.listener);
  state.listener = std::move(listener);
  return old;
}

void resetMilestones() {
  auto& state = milestones();
  std::lock_guard lock(state.mutex);
  state.reported.clear();
}

}  // namespace kit

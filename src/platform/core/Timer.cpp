/*
 * Gives elapsed milliseconds from a replaceable source, or from a steady clock that wall clock
 * changes do not move.
 */
#include "platform/core/Timer.h"

#include <chrono>

namespace kit {
namespace {
const auto startTime = std::chrono::steady_clock::now();
// A local static is built on first use, whatever the initialisation order.
std::function<int32_t()>& source() {
  static std::function<int32_t()> s;
  return s;
}
}  // namespace

int32_t getTimer() {
  if (source()) return source()();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startTime);
  return static_cast<int32_t>(ms.count());
}

void setTimerSource(std::function<int32_t()> s) { source() = std::move(s); }

}  // namespace kit

#pragma once

#include <cstdint>
#include <functional>

namespace kit {

// Milliseconds since the program started, as a whole number. Tests replace
// the source to drive time by hand; an empty source restores the clock.
int32_t getTimer();
void setTimerSource(std::function<int32_t()> source);

}  // namespace kit

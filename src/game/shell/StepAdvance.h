#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace game {

// Moves a beat-aware screen (anything with curStep, curBeat, lastBeat,
// stepHit and beatHit) to a new step: forward one stepHit per step passed,
// each seeing its own step and beat; backward one stepHit for the new step;
// negative steps are ignored.
template <class Screen>
void advanceToStep(Screen& screen, int32_t nextStep) {
  if (nextStep < 0) return;
  if (nextStep > screen.curStep) {
    for (int32_t n = nextStep - screen.curStep; n > 0; --n) {
      screen.lastBeat = screen.curBeat;
      screen.curStep += 1;
      screen.curBeat = static_cast<int32_t>(std::floor(screen.curStep / 4.0));
      screen.stepHit();
    }
  } else if (nextStep < screen.curStep) {
    screen.curStep = nextStep;
    screen.updateBeat();
    screen.stepHit();
  }
}

// floor(value) as a step number; none when the value is not a finite step
// (a tempo of 0, a position far outside any song).
inline std::optional<int32_t> wholeStep(double value) {
  const double step = std::floor(value);
  if (!std::isfinite(step) || std::fabs(step) >= 2e9) return std::nullopt;
  return static_cast<int32_t>(step);
}

}  // namespace game

#include "game/play/PlayState.h"

#include <cmath>

#include "game/play/Note.h"
#include "game/play/StaticArrow.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxState.h"

namespace game {

// Key input.

void PlayState::handleInput(const kit::KeyboardEvent&) {}

void PlayState::releaseInput(const kit::KeyboardEvent&) {}

void PlayState::keyShit() {}

int32_t PlayState::getKey(int32_t) const { return -1; }

int32_t PlayState::getKeyPresses(const std::shared_ptr<Note>&) const { return 0; }

void PlayState::noteCheck(bool, const std::shared_ptr<Note>&) {}

bool PlayState::NearlyEquals(double value1, double value2, double unimportantDifference) {
  return std::abs(value1 - value2) < unimportantDifference;
}

}  // namespace game

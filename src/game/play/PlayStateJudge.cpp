#include "game/play/PlayState.h"

#include "game/play/Note.h"
#include "game/play/StaticArrow.h"
#include "game/shell/HelperFunctions.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxState.h"

namespace game {

// Hits, misses, score and accuracy.

void PlayState::goodNoteHit(const std::shared_ptr<Note>&, bool) {}

void PlayState::noteMiss(int32_t, const std::shared_ptr<Note>&) {}

void PlayState::popUpScore(const std::shared_ptr<Note>&) {}

void PlayState::updateAccuracy() {}

double PlayState::getRatesScore(double, double score) { return score; }

double PlayState::truncateFloat(double number, int32_t precision) {
  return HelperFunctions::truncateFloat(number, precision);
}

}  // namespace game

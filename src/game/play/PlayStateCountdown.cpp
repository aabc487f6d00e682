#include "game/play/PlayState.h"

#include "game/play/Note.h"
#include "game/play/StaticArrow.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxState.h"

namespace game {

// Countdown and song start.

void PlayState::startCountdown() {}

void PlayState::startSong() {}

}  // namespace game

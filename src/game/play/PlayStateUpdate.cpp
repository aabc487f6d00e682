#include "game/play/PlayState.h"

#include "game/play/Note.h"
#include "game/play/StaticArrow.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxState.h"

namespace game {

// Frame update and note flow.

void PlayState::update(double elapsed) { MusicBeatState::update(elapsed); }

}  // namespace game

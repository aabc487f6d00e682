#include "game/play/PlayState.h"

#include "game/play/Note.h"
#include "game/play/StaticArrow.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxState.h"

namespace game {

// Sub-states, pause and focus.

void PlayState::openSubState(std::shared_ptr<pxe::PxSubState> subState) { MusicBeatState::openSubState(std::move(subState)); }

void PlayState::closeSubState() { MusicBeatState::closeSubState(); }

void PlayState::focusOut() {}

void PlayState::focusIn() {}

void PlayState::resyncVocals() {}

}  // namespace game

/*
 * Gives the play screen's receptor-row methods empty bodies, so a call to one returns at once and
 * changes nothing.
 */
#include "game/play/PlayState.h"

#include "game/play/Note.h"
#include "game/play/StaticArrow.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxState.h"

namespace game {

// The receptor rows.

void PlayState::generateStaticArrows(int32_t) {}

void PlayState::appearStaticArrows() {}

void PlayState::pressArrow(const std::shared_ptr<StaticArrow>&, int32_t, const std::shared_ptr<Note>&) {}

}  // namespace game

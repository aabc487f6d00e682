#include "game/play/PlayState.h"

#include "game/play/Note.h"
#include "game/play/StaticArrow.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxState.h"

namespace game {

// Camera follow, zoom and the partner camera.

void PlayState::tweenCamIn() {}

void PlayState::camera_on_gf() {}

}  // namespace game

#include "game/menus/PauseSubState.h"

#include "game/settings/Controls.h"
#include "pxe/input/actions/PxActionDigital.h"

namespace game {

KIT_BIND(PauseSubState, MusicBeatSubstate, "game.menus.PauseSubState") {}

PauseSubState::PauseSubState(double x, double y) : x(x), y(y) {}

void PauseSubState::update(double elapsed) {
  MusicBeatSubstate::update(elapsed);
  auto c = controls();
  if (c && c->_accept && c->_accept->check()) close();
}

}  // namespace game

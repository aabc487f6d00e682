#include "game/menus/GameOverSubstate.h"

#include "game/play/PlayState.h"
#include "game/settings/Controls.h"
#include "pxe/PxG.h"
#include "pxe/input/actions/PxActionDigital.h"

namespace game {

KIT_BIND(GameOverSubstate, MusicBeatSubstate, "game.menus.GameOverSubstate") {}

GameOverSubstate::GameOverSubstate(double x, double y) : x(x), y(y) {}

void GameOverSubstate::update(double elapsed) {
  MusicBeatSubstate::update(elapsed);
  auto c = controls();
  if (!c) return;
  if (c->_accept && c->_accept->check()) {
    pxe::PxG::switchState(std::make_shared<PlayState>());
  } else if (c->_back && c->_back->check() && PlayState::returnState) {
    if (auto next = PlayState::returnState()) pxe::PxG::switchState(next);
  }
}

}  // namespace game

#include "game/menus/GitarooPause.h"

#include "game/play/PlayState.h"
#include "game/settings/Controls.h"
#include "pxe/PxG.h"
#include "pxe/input/actions/PxActionDigital.h"

namespace game {

KIT_BIND(GitarooPause, MusicBeatState, "game.menus.GitarooPause") {}

GitarooPause::GitarooPause() = default;

void GitarooPause::update(double elapsed) {
  MusicBeatState::update(elapsed);
  auto c = controls();
  if (c && c->_accept && c->_accept->check()) pxe::PxG::switchState(std::make_shared<PlayState>());
}

}  // namespace game

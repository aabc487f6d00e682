#include "pxe/system/PxSplash.h"

#include "pxe/PxG.h"

namespace pxe {

PxStateFactory PxSplash::nextState;

KIT_BIND(PxSplash, PxState, "pxe.system.PxSplash") {}

void PxSplash::create() {
  // The show itself comes with the sound and splash work; go straight on.
  if (nextState && PxG::game) {
    PxG::game->_requestedState = nextState();
    PxG::game->_gameJustStarted = true;
  }
}

}  // namespace pxe

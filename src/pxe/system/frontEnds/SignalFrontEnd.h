#pragma once

#include <memory>

#include "pxe/util/PxSignal.h"

namespace pxe {

class PxState;

// The game-wide signals the frame loop dispatches at fixed points of start-up,
// state switching, resizing, focus changes, update and draw.
class SignalFrontEnd {
 public:
  PxSignal0 preStateSwitch;
  PxSignal0 postStateSwitch;
  PxSignal1<std::shared_ptr<PxState>> preStateCreate;
  PxSignal2<int, int> gameResized;
  PxSignal0 preGameReset;
  PxSignal0 postGameReset;
  PxSignal0 preGameStart;
  PxSignal0 postGameStart;
  PxSignal0 preUpdate;
  PxSignal0 postUpdate;
  PxSignal0 preDraw;
  PxSignal0 postDraw;
  PxSignal0 focusGained;
  PxSignal0 focusLost;
};

}  // namespace pxe

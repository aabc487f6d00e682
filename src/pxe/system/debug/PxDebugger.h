#pragma once

#include "platform/display/DisplayObject.h"

namespace pxe {

// The root of the debugger overlay's display layer: everything under it
// belongs to the debugger, which keeps the tools' clicks off the game.
class PxDebugger : public kit::Sprite {
  KIT_CLASS(PxDebugger)
  PxDebugger() = default;
};

}  // namespace pxe

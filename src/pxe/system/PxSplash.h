#pragma once

#include "pxe/PxGame.h"
#include "pxe/PxState.h"

namespace pxe {

// The engine's splash screen, shown before the first state unless skipped.
class PxSplash : public PxState {
  KIT_CLASS(PxSplash)
  static PxStateFactory nextState;
  void create() override;
};

}  // namespace pxe

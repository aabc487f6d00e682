#pragma once

#include "pxe/util/PxSignal.h"

namespace pxe {

// The debugger overlay's switches and the precision of debug strings.
class DebuggerFrontEnd {
 public:
  int precision = 3;
  PxSignal0 visibilityChanged;
  bool visible = false;
};

}  // namespace pxe

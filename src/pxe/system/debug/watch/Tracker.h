#pragma once

#include "pxe/system/debug/watch/Watch.h"

namespace pxe {

// The tracker window of the debugger: a watch window that tracks nothing.
class Tracker : public Watch {
  KIT_CLASS(Tracker)
  using Watch::Watch;
};

}  // namespace pxe

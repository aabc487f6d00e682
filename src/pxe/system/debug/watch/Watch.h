#pragma once

#include "pxe/system/debug/Window.h"

namespace pxe {

// The watch window of the debugger: a plain window that holds no entries.
class Watch : public Window {
  KIT_CLASS(Watch)
  using Window::Window;
};

}  // namespace pxe

#include <gtest/gtest.h>

#include <functional>

#include "DebugFixture.h"
#include "pxe/system/debug/Window.h"

namespace pxe::test {
namespace {

bool holdsOverlay(const kit::DisplayObject& o) {
  if (dynamic_cast<const PxDebugger*>(&o) || dynamic_cast<const Window*>(&o)) return true;
  if (auto* c = dynamic_cast<const kit::DisplayObjectContainer*>(&o))
    for (const auto& child : c->children())
      if (holdsOverlay(*child)) return true;
  return false;
}

// The overlay exists for a host to open; a running game offers no key for it.
TEST(DebuggerOverlay, NoKeyOfARunningGameOpensIt) {
  GameHarness h;
  h.frame(10);
  for (int code = 1; code < 256; ++code) {
    key(*h.stage, kit::KeyboardEvent::KEY_DOWN, code);
    h.frame(10);
    key(*h.stage, kit::KeyboardEvent::KEY_UP, code);
  }
  h.frame(10);
  EXPECT_FALSE(PxG::debugger->visible);
  EXPECT_FALSE(holdsOverlay(*h.stage));
}

}  // namespace
}  // namespace pxe::test

#pragma once

namespace pxe {

// The state of one key or button as a frame's readers see it. A plain
// integer: callers pass and compare the numbers directly.
//
// "Pressed" in the wide sense is PRESSED or JUST_PRESSED, "released" in the
// wide sense RELEASED or JUST_RELEASED; asking an input for PRESSED or
// RELEASED uses the wide sense, the two just-states match only themselves.
struct PxInputState {
  enum : int {
    JUST_RELEASED = -1,
    RELEASED = 0,
    PRESSED = 1,
    JUST_PRESSED = 2,
  };
};

}  // namespace pxe

#pragma once

namespace pxe {
class PxSprite;
}

namespace uikit {

// The mouse as the widgets read it. A click is a left press and release
// that both happen over the same widget.
struct PxUIPointer {
  // Whether the pointer lies over the sprite's hit box on the sprite's first
  // camera (its scroll factor taken into account).
  static bool over(pxe::PxSprite& sprite);
  static bool justPressed();
  static bool justReleased();
  // Wheel notches of this update, positive away from the player.
  static int wheel();
};

}  // namespace uikit

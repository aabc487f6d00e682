#pragma once

#include <cstdint>

namespace pxe {
class PxButton;
}

namespace uikit {

// The toolkit's look in one place: the colours its widgets share, and the
// caption that its buttons (and the buttons of screens built with it) wear.
struct PxUIStyle {
  PxUIStyle() = delete;

  // The panel of a tab menu, under its pages.
  static constexpr uint32_t PANEL = 0xFF303030;
  // Faces of the toolkit's own buttons: tabs, the selected tab, steppers'
  // "+" and "-", a drop-down's arrow and its entries.
  static constexpr uint32_t TAB = 0xFFB0B0B0;
  static constexpr uint32_t SELECTED_TAB = 0xFFF0F0F0;
  static constexpr uint32_t STEPPER_BUTTON = 0xFFD0D0D0;
  static constexpr uint32_t DROP_BUTTON = 0xFFD0D0D0;
  static constexpr uint32_t ENTRY = 0xFFE8E8E8;
  // Captions on those faces and on the engine's button face.
  static constexpr uint32_t CAPTION = 0xFF000000;

  // Gives the button the toolkit's caption: black, at its size, fully
  // opaque in every state, so that it reads on the light faces (the
  // engine's own caption is dark grey at 80 % and fades when pressed).
  static void caption(pxe::PxButton& button);
};

}  // namespace uikit

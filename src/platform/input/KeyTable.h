#pragma once

#include <cstdint>

#include "platform/input/InputEvent.h"

namespace kit {

struct KeyTranslation {
  int keyCode = 0;  // 0: a key the table does not know
  int charCode = 0;
  KeyLocation location = KeyLocation::Standard;
};

// The key code, character code and location of one key event, from the SDL
// scancode (physical key), SDL keycode (what the layout puts on it) and the
// SDL modifier bits of the event.
//
// Letters follow the layout (the key that types "a" is A, 65, wherever it
// sits), as do the punctuation keys whose layout character is a plain ASCII
// symbol; the digit row, the numpad and every other key are taken by position.
// The character is the layout's character for the key, upper-cased for
// letters by SHIFT or CAPS LOCK and shifted by SHIFT for the other ASCII
// symbols (US pairs: 1 gives "!", "[" gives "{" ...); CONTROL and ALT never
// change it. Numpad digits and the numpad point type only while NUM LOCK is on.
KeyTranslation translateKey(int scancode, int32_t keycode, uint16_t modifiers);

}  // namespace kit

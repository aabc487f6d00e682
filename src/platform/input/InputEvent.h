#pragma once

#include <cstdint>
#include <string>

#include "platform/display/Event.h"

namespace kit {

// Where on the keyboard a key sits, for keys that exist more than once.
enum class KeyLocation { Standard = 0, Left = 1, Right = 2, NumPad = 3 };

// "keyDown" / "keyUp", dispatched on the stage.
//
// keyCode follows the classic virtual-key numbering: letters 65-90 (by the
// letter the layout puts on the key), digits 48-57, F1-F12 112-123, numpad
// digits 96-105, arrows 37-40, ENTER 13, SHIFT 16, CONTROL 17, ALT 18,
// ESCAPE 27, MINUS 189, PLUS 187, PRINTSCREEN 301 ... (see KeyTable.cpp).
// charCode is the character the key types with the current SHIFT and
// CAPS LOCK state; CONTROL and ALT do not change it, so CONTROL+A still
// carries 97. Keys that type nothing carry 0.
struct KeyboardEvent : Event {
  using Event::Event;
  static constexpr const char* KEY_DOWN = "keyDown";
  static constexpr const char* KEY_UP = "keyUp";

  int keyCode = 0;
  int charCode = 0;
  KeyLocation keyLocation = KeyLocation::Standard;
  bool ctrlKey = false;
  bool altKey = false;
  bool shiftKey = false;
  // A "keyDown" sent again by the system's auto-repeat while the key is held.
  bool repeat = false;
};

// Mouse events, dispatched on the stage; positions in stage pixels (the
// window's drawable pixels, origin top-left). While a stage has pointer
// targets (PointerTargets), presses and releases also reach the
// display object under the pointer, and "mouseOver" / "mouseOut" tell
// objects that the pointer came or went.
struct MouseEvent : Event {
  using Event::Event;
  static constexpr const char* MOUSE_DOWN = "mouseDown";
  static constexpr const char* MOUSE_UP = "mouseUp";
  static constexpr const char* MIDDLE_MOUSE_DOWN = "middleMouseDown";
  static constexpr const char* MIDDLE_MOUSE_UP = "middleMouseUp";
  static constexpr const char* RIGHT_MOUSE_DOWN = "rightMouseDown";
  static constexpr const char* RIGHT_MOUSE_UP = "rightMouseUp";
  static constexpr const char* MOUSE_MOVE = "mouseMove";
  static constexpr const char* MOUSE_WHEEL = "mouseWheel";
  static constexpr const char* MOUSE_LEAVE = "mouseLeave";
  static constexpr const char* MOUSE_OVER = "mouseOver";
  static constexpr const char* MOUSE_OUT = "mouseOut";

  double stageX = 0;
  double stageY = 0;
  // Wheel notches, positive when the wheel turns away from the user.
  int delta = 0;
  // Whether the left (primary) button is held.
  bool buttonDown = false;
  bool ctrlKey = false;
  bool altKey = false;
  bool shiftKey = false;
};

// "touchBegin" / "touchMove" / "touchEnd", dispatched on the stage.
struct TouchEvent : Event {
  using Event::Event;
  static constexpr const char* TOUCH_BEGIN = "touchBegin";
  static constexpr const char* TOUCH_MOVE = "touchMove";
  static constexpr const char* TOUCH_END = "touchEnd";

  // Small, unique while the finger is down; never reused within a run.
  int touchPointID = 0;
  double stageX = 0;
  double stageY = 0;
  // The first finger of a gesture: it went down while no other was down.
  bool isPrimaryTouchPoint = false;
  double pressure = 1;
};

// "textInput", dispatched on the stage: text typed by the user (UTF-8),
// after the keyboard layout and input method have done their work.
struct TextEvent : Event {
  using Event::Event;
  static constexpr const char* TEXT_INPUT = "textInput";

  std::string text;
};

}  // namespace kit

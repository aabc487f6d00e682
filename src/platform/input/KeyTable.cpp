/*
 * Turns one SDL key press or release into a key code, a character and a keyboard location.
 * translateKey first gets the character from characterFor, then tries its key code rules in a
 * fixed order: digit row by position, letters and punctuation by layout, the letter block by
 * position, and last the kPositional table. Code and character are worked out separately, so a key
 * can have one without the other. Nothing is kept between calls; the result depends on the three
 * arguments alone.
 */
#include "platform/input/KeyTable.h"

#include <SDL2/SDL_keyboard.h>

namespace kit {
namespace {

using L = KeyLocation;

// One row of kPositional: the code and location a physical key gets when no earlier rule in
// translateKey has claimed it. Rows may share a code, as both CONTROL keys share 17 and differ
// only in location.
struct PositionalKey {
  SDL_Scancode scancode;
  int keyCode;
  KeyLocation location;
};

// Keys taken by position. Letters and the digit row are handled before this
// table is consulted; letters appear here as the fallback for layouts whose
// letters are not ASCII.
constexpr PositionalKey kPositional[] = {
    {SDL_SCANCODE_RETURN, 13, L::Standard},
    {SDL_SCANCODE_RETURN2, 13, L::Standard},
    {SDL_SCANCODE_ESCAPE, 27, L::Standard},
    {SDL_SCANCODE_BACKSPACE, 8, L::Standard},
    {SDL_SCANCODE_TAB, 9, L::Standard},
    {SDL_SCANCODE_SPACE, 32, L::Standard},
    {SDL_SCANCODE_MINUS, 189, L::Standard},
    {SDL_SCANCODE_EQUALS, 187, L::Standard},
    {SDL_SCANCODE_LEFTBRACKET, 219, L::Standard},
    {SDL_SCANCODE_RIGHTBRACKET, 221, L::Standard},
    {SDL_SCANCODE_BACKSLASH, 220, L::Standard},
    {SDL_SCANCODE_NONUSHASH, 220, L::Standard},
    {SDL_SCANCODE_NONUSBACKSLASH, 226, L::Standard},
    {SDL_SCANCODE_SEMICOLON, 186, L::Standard},
    {SDL_SCANCODE_APOSTROPHE, 222, L::Standard},
    {SDL_SCANCODE_GRAVE, 192, L::Standard},
    {SDL_SCANCODE_COMMA, 188, L::Standard},
    {SDL_SCANCODE_PERIOD, 190, L::Standard},
    {SDL_SCANCODE_SLASH, 191, L::Standard},
    {SDL_SCANCODE_CAPSLOCK, 20, L::Standard},
    {SDL_SCANCODE_F1, 112, L::Standard},
    {SDL_SCANCODE_F2, 113, L::Standard},
    {SDL_SCANCODE_F3, 114, L::Standard},
    {SDL_SCANCODE_F4, 115, L::Standard},
    {SDL_SCANCODE_F5, 116, L::Standard},
    {SDL_SCANCODE_F6, 117, L::Standard},
    {SDL_SCANCODE_F7, 118, L::Standard},
    {SDL_SCANCODE_F8, 119, L::Standard},
    {SDL_SCANCODE_F9, 120, L::Standard},
    {SDL_SCANCODE_F10, 121, L::Standard},
    {SDL_SCANCODE_F11, 122, L::Standard},
    {SDL_SCANCODE_F12, 123, L::Standard},
    {SDL_SCANCODE_F13, 124, L::Standard},
    {SDL_SCANCODE_F14, 125, L::Standard},
    {SDL_SCANCODE_F15, 126, L::Standard},
    // The key table of the engine names print screen 301, not 44.
    {SDL_SCANCODE_PRINTSCREEN, 301, L::Standard},
    {SDL_SCANCODE_SCROLLLOCK, 145, L::Standard},
    {SDL_SCANCODE_PAUSE, 19, L::Standard},
    {SDL_SCANCODE_INSERT, 45, L::Standard},
    {SDL_SCANCODE_HOME, 36, L::Standard},
    {SDL_SCANCODE_PAGEUP, 33, L::Standard},
    {SDL_SCANCODE_DELETE, 46, L::Standard},
    {SDL_SCANCODE_END, 35, L::Standard},
    {SDL_SCANCODE_PAGEDOWN, 34, L::Standard},
    {SDL_SCANCODE_RIGHT, 39, L::Standard},
    {SDL_SCANCODE_LEFT, 37, L::Standard},
    {SDL_SCANCODE_DOWN, 40, L::Standard},
    {SDL_SCANCODE_UP, 38, L::Standard},
    {SDL_SCANCODE_APPLICATION, 93, L::Standard},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144, L::NumPad},
    {SDL_SCANCODE_KP_DIVIDE, 111, L::NumPad},
    {SDL_SCANCODE_KP_MULTIPLY, 106, L::NumPad},
    {SDL_SCANCODE_KP_MINUS, 109, L::NumPad},
    {SDL_SCANCODE_KP_PLUS, 107, L::NumPad},
    {SDL_SCANCODE_KP_ENTER, 13, L::NumPad},
    {SDL_SCANCODE_KP_1, 97, L::NumPad},
    {SDL_SCANCODE_KP_2, 98, L::NumPad},
    {SDL_SCANCODE_KP_3, 99, L::NumPad},
    {SDL_SCANCODE_KP_4, 100, L::NumPad},
    {SDL_SCANCODE_KP_5, 101, L::NumPad},
    {SDL_SCANCODE_KP_6, 102, L::NumPad},
    {SDL_SCANCODE_KP_7, 103, L::NumPad},
    {SDL_SCANCODE_KP_8, 104, L::NumPad},
    {SDL_SCANCODE_KP_9, 105, L::NumPad},
    {SDL_SCANCODE_KP_0, 96, L::NumPad},
    {SDL_SCANCODE_KP_PERIOD, 110, L::NumPad},
    {SDL_SCANCODE_KP_EQUALS, 187, L::NumPad},
    {SDL_SCANCODE_KP_COMMA, 188, L::NumPad},
    {SDL_SCANCODE_LCTRL, 17, L::Left},
    {SDL_SCANCODE_RCTRL, 17, L::Right},
    {SDL_SCANCODE_LSHIFT, 16, L::Left},
    {SDL_SCANCODE_RSHIFT, 16, L::Right},
    {SDL_SCANCODE_LALT, 18, L::Left},
    {SDL_SCANCODE_RALT, 18, L::Right},
    {SDL_SCANCODE_LGUI, 15, L::Left},
    {SDL_SCANCODE_RGUI, 15, L::Right},
};

// Codes of the punctuation keys by the character the layout puts on them.
int punctuationCode(int32_t ch) {
  switch (ch) {
    case ';': return 186;
    case '=': return 187;
    case ',': return 188;
    case '-': return 189;
    case '.': return 190;
    case '/': return 191;
    case '`': return 192;
    case '[': return 219;
    case '\\': return 220;
    case ']': return 221;
    case '\'': return 222;
    // 0 tells translateKey that the character has no code here, so it goes on to the positional
    // rules.
    default: return 0;
  }
}

// SHIFT on the US layout, for ASCII symbols other than letters.
int32_t shiftedUS(int32_t ch) {
  // The two strings pair up by index and must keep the same length and order: ';' and ':' both sit
  // at index 15.
  static constexpr const char* from = "1234567890-=[]\\;',./`";
  static constexpr const char* to = "!@#$%^&*()_+{}|:\"<>?~";
  for (int i = 0; from[i]; ++i)
    if (from[i] == ch) return to[i];
  return ch;
}

bool isKeypad(SDL_Scancode sc) {
  // NUM LOCK's scancode comes just before KP_DIVIDE, so it does not count as a keypad key here,
  // though the table places it at NumPad.
  return (sc >= SDL_SCANCODE_KP_DIVIDE && sc <= SDL_SCANCODE_KP_PERIOD) || sc == SDL_SCANCODE_KP_EQUALS ||
         sc == SDL_SCANCODE_KP_COMMA;
}

int keypadChar(SDL_Scancode sc, bool numLock) {
  switch (sc) {
    case SDL_SCANCODE_KP_DIVIDE: return '/';
    case SDL_SCANCODE_KP_MULTIPLY: return '*';
    case SDL_SCANCODE_KP_MINUS: return '-';
    case SDL_SCANCODE_KP_PLUS: return '+';
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_KP_EQUALS: return '=';
    case SDL_SCANCODE_KP_COMMA: return ',';
    case SDL_SCANCODE_KP_0: return numLock ? '0' : 0;
    case SDL_SCANCODE_KP_PERIOD: return numLock ? '.' : 0;
    default:
      // SDL numbers keypad 1 to 9 in a row, so keypad 7 gives '1' + 6 = '7'. Keypad 0 follows 9
      // and needs its own case.
      if (numLock && sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return '1' + (sc - SDL_SCANCODE_KP_1);
      return 0;
  }
}

// SDL sets the mask bit in keycodes of keys without a character, such as the arrows; untested,
// they would pass as huge character codes.
bool isPrintable(int32_t kc) { return kc >= 32 && kc != 127 && (kc & SDLK_SCANCODE_MASK) == 0; }

int characterFor(SDL_Scancode sc, int32_t kc, uint16_t mod) {
  if (isKeypad(sc)) return keypadChar(sc, (mod & KMOD_NUM) != 0);
  bool shift = (mod & KMOD_SHIFT) != 0;
  if (kc >= 'a' && kc <= 'z') {
    // SHIFT and CAPS LOCK cancel out: 'a' becomes 65 with either one and stays 97 with both.
    bool upper = shift != ((mod & KMOD_CAPS) != 0);
    return upper ? kc - 'a' + 'A' : kc;
  }
  // Only ASCII has shift pairs, so 'é' (233) stays 233 with SHIFT held.
  if (isPrintable(kc)) return shift && kc < 128 ? shiftedUS(kc) : kc;
  // Control characters that the keys themselves type.
  switch (kc) {
    case SDLK_RETURN:
    case SDLK_BACKSPACE:
    case SDLK_TAB:
    case SDLK_ESCAPE:
    case SDLK_DELETE: return kc;
    default: return 0;
  }
}

}  // namespace

KeyTranslation translateKey(int scancode, int32_t keycode, uint16_t modifiers) {
  auto sc = static_cast<SDL_Scancode>(scancode);
  KeyTranslation t;
  // Set before the early returns below, so every path carries the character, even when keyCode
  // stays 0.
  t.charCode = characterFor(sc, keycode, modifiers);
  // By position, so the first digit key is 49 even on a French layout, where it types '&'.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
    t.keyCode = '1' + (sc - SDL_SCANCODE_1);
    return t;
  }
  if (sc == SDL_SCANCODE_0) {
    t.keyCode = '0';
    return t;
  }
  // Keypad keys go straight to the table, which gives keypad minus 109 and NumPad, not the main
  // key's 189.
  if (!isKeypad(sc)) {
    if (keycode >= 'a' && keycode <= 'z') {
      t.keyCode = keycode - 'a' + 'A';
      return t;
    }
    // Must come before the A-Z fallback: on a French layout the key at the US M position types ','
    // and is 188, not 77.
    if (int code = punctuationCode(keycode)) {
      t.keyCode = code;
      return t;
    }
    // Reached when the layout gives no ASCII letter or known punctuation: a Russian 'ф' at the A
    // position gets 65.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
      t.keyCode = 'A' + (sc - SDL_SCANCODE_A);
      return t;
    }
  }
  // Also catches layout symbols without a code of their own: a German '+' at the right bracket
  // position gets 221.
  for (const auto& k : kPositional) {
    if (k.scancode == sc) {
      t.keyCode = k.keyCode;
      t.location = k.location;
      return t;
    }
  }
  return t;
}

}  // namespace kit

#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pxe {

// Every key the keyboard has and its code, in the order the name tables are
// filled (after ANY). The codes are those the platform's keyboard events
// carry, after the keyboard's correction table.
// clang-format off
#define PXE_KEY_NAMES(ENTRY)                                                                                          \
  ENTRY(A, 65) ENTRY(B, 66) ENTRY(C, 67) ENTRY(D, 68) ENTRY(E, 69) ENTRY(F, 70) ENTRY(G, 71) ENTRY(H, 72)             \
  ENTRY(I, 73) ENTRY(J, 74) ENTRY(K, 75) ENTRY(L, 76) ENTRY(M, 77) ENTRY(N, 78) ENTRY(O, 79) ENTRY(P, 80)             \
  ENTRY(Q, 81) ENTRY(R, 82) ENTRY(S, 83) ENTRY(T, 84) ENTRY(U, 85) ENTRY(V, 86) ENTRY(W, 87) ENTRY(X, 88)             \
  ENTRY(Y, 89) ENTRY(Z, 90) ENTRY(ZERO, 48) ENTRY(ONE, 49) ENTRY(TWO, 50) ENTRY(THREE, 51) ENTRY(FOUR, 52)            \
  ENTRY(FIVE, 53) ENTRY(SIX, 54) ENTRY(SEVEN, 55) ENTRY(EIGHT, 56) ENTRY(NINE, 57) ENTRY(PAGEUP, 33)                  \
  ENTRY(PAGEDOWN, 34) ENTRY(HOME, 36) ENTRY(END, 35) ENTRY(INSERT, 45) ENTRY(ESCAPE, 27) ENTRY(MINUS, 189)            \
  ENTRY(PLUS, 187) ENTRY(DELETE, 46) ENTRY(BACKSPACE, 8) ENTRY(LBRACKET, 219) ENTRY(RBRACKET, 221)                    \
  ENTRY(BACKSLASH, 220) ENTRY(CAPSLOCK, 20) ENTRY(SEMICOLON, 186) ENTRY(QUOTE, 222) ENTRY(ENTER, 13)                  \
  ENTRY(SHIFT, 16) ENTRY(COMMA, 188) ENTRY(PERIOD, 190) ENTRY(SLASH, 191) ENTRY(GRAVEACCENT, 192) ENTRY(CONTROL, 17)  \
  ENTRY(ALT, 18) ENTRY(SPACE, 32) ENTRY(UP, 38) ENTRY(DOWN, 40) ENTRY(LEFT, 37) ENTRY(RIGHT, 39) ENTRY(TAB, 9)        \
  ENTRY(PRINTSCREEN, 301) ENTRY(F1, 112) ENTRY(F2, 113) ENTRY(F3, 114) ENTRY(F4, 115) ENTRY(F5, 116) ENTRY(F6, 117)   \
  ENTRY(F7, 118) ENTRY(F8, 119) ENTRY(F9, 120) ENTRY(F10, 121) ENTRY(F11, 122) ENTRY(F12, 123) ENTRY(NUMPADZERO, 96)  \
  ENTRY(NUMPADONE, 97) ENTRY(NUMPADTWO, 98) ENTRY(NUMPADTHREE, 99) ENTRY(NUMPADFOUR, 100) ENTRY(NUMPADFIVE, 101)      \
  ENTRY(NUMPADSIX, 102) ENTRY(NUMPADSEVEN, 103) ENTRY(NUMPADEIGHT, 104) ENTRY(NUMPADNINE, 105)                        \
  ENTRY(NUMPADMINUS, 109) ENTRY(NUMPADPLUS, 107) ENTRY(NUMPADPERIOD, 110) ENTRY(NUMPADMULTIPLY, 106)
// clang-format on

// The 94 names: ANY (-2), which stands for every key at once, then the keys.
#define PXE_KEY_LIST(ENTRY) ENTRY(ANY, -2) PXE_KEY_NAMES(ENTRY)

// Key codes with their names. A code is a plain integer; NONE (-1) stands
// for no key and is in neither name table.
struct PxKey {
  PxKey() = delete;

#define PXE_KEY_CONSTANT(name, code) static constexpr int name = code;
  PXE_KEY_LIST(PXE_KEY_CONSTANT)
#undef PXE_KEY_CONSTANT
  static constexpr int NONE = -1;

  // Name to code and code to name, the same 94 pairs; built once.
  static const std::unordered_map<std::string, int>& fromStringMap();
  static const std::map<int, std::string>& toStringMap();
  // The names in table order (the order the keyboard creates its keys in).
  static const std::vector<std::pair<std::string, int>>& entries();

  // The code of a name in any letter case (not trimmed); NONE when unknown.
  static int fromString(const std::string& name);
  // The name of a code; empty when the code has none (NONE included).
  static std::string toString(int code);
};

}  // namespace pxe

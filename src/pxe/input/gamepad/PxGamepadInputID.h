#pragma once

#include <map>
#include <string>
#include <unordered_map>

namespace pxe {

// Every logical gamepad input that has a name and its id, in the order the
// name tables are filled (after ANY). Ids 22 to 25 are unused.
// clang-format off
#define PXE_GAMEPAD_INPUT_NAMES(ENTRY)                                                                                \
  ENTRY(A, 0) ENTRY(B, 1) ENTRY(X, 2) ENTRY(Y, 3) ENTRY(LEFT_SHOULDER, 4) ENTRY(RIGHT_SHOULDER, 5) ENTRY(BACK, 6)     \
  ENTRY(START, 7) ENTRY(LEFT_STICK_CLICK, 8) ENTRY(RIGHT_STICK_CLICK, 9) ENTRY(GUIDE, 10) ENTRY(DPAD_UP, 11)          \
  ENTRY(DPAD_DOWN, 12) ENTRY(DPAD_LEFT, 13) ENTRY(DPAD_RIGHT, 14) ENTRY(LEFT_TRIGGER_BUTTON, 15)                      \
  ENTRY(RIGHT_TRIGGER_BUTTON, 16) ENTRY(LEFT_TRIGGER, 17) ENTRY(RIGHT_TRIGGER, 18) ENTRY(LEFT_ANALOG_STICK, 19)       \
  ENTRY(RIGHT_ANALOG_STICK, 20) ENTRY(DPAD, 21) ENTRY(TILT_PITCH, 26) ENTRY(TILT_ROLL, 27) ENTRY(POINTER_X, 28)       \
  ENTRY(POINTER_Y, 29) ENTRY(EXTRA_0, 30) ENTRY(EXTRA_1, 31) ENTRY(EXTRA_2, 32) ENTRY(EXTRA_3, 33)                    \
  ENTRY(LEFT_STICK_DIGITAL_UP, 34) ENTRY(LEFT_STICK_DIGITAL_RIGHT, 35) ENTRY(LEFT_STICK_DIGITAL_DOWN, 36)             \
  ENTRY(LEFT_STICK_DIGITAL_LEFT, 37) ENTRY(RIGHT_STICK_DIGITAL_UP, 38) ENTRY(RIGHT_STICK_DIGITAL_RIGHT, 39)           \
  ENTRY(RIGHT_STICK_DIGITAL_DOWN, 40) ENTRY(RIGHT_STICK_DIGITAL_LEFT, 41)
// clang-format on

// The model-independent ids of a gamepad's buttons, triggers, sticks and
// motion axes; the per-model mappings translate them to and from raw ids.
// ANY (-2) stands for any button and NONE (-1) for no input; the digital
// stick directions run clockwise from up.
struct PxGamepadInputID {
  PxGamepadInputID() = delete;

  static constexpr int ANY = -2;
  static constexpr int NONE = -1;
#define PXE_GAMEPAD_INPUT_CONSTANT(name, id) static constexpr int name = id;
  PXE_GAMEPAD_INPUT_NAMES(PXE_GAMEPAD_INPUT_CONSTANT)
#undef PXE_GAMEPAD_INPUT_CONSTANT

  // The 39 names (ANY included, NONE not) and their ids; built once.
  static const std::unordered_map<std::string, int>& fromStringMap();
  static const std::map<int, std::string>& toStringMap();

  // The id of a name in any letter case; NONE when unknown.
  static int fromString(const std::string& name);
  // The name of an id; empty when it has none (NONE, 22 to 25 ...).
  static std::string toString(int id);
};

}  // namespace pxe

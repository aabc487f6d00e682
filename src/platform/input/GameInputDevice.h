#pragma once

#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace kit {

// One input of a device: a stick axis, a trigger or a button.
struct GameInputControl {
  std::string id;
  double value = 0;
  double minValue = 0;
  double maxValue = 1;
};

// Raw layout of every game-input device: the control at index i is raw id i
// of the engine's gamepad mappings.
//
//   0 LEFT_X, 1 LEFT_Y, 2 RIGHT_X, 3 RIGHT_Y   sticks, -1..1, y grows downwards
//   4 LEFT_TRIGGER, 5 RIGHT_TRIGGER            triggers, 0..1
//   6 A, 7 B, 8 X, 9 Y                         face buttons (bottom, right,
//                                              left, top), 0 or 1
//   10 BACK, 11 GUIDE, 12 START
//   13 LEFT_STICK, 14 RIGHT_STICK              stick clicks
//   15 LEFT_SHOULDER, 16 RIGHT_SHOULDER
//   17 DPAD_UP, 18 DPAD_DOWN, 19 DPAD_LEFT, 20 DPAD_RIGHT
//
// This is the order of SDL's game-controller axes (0-5) followed by its first
// fifteen buttons (6 + button), which is what the XInput, PS4, MFi, PS Vita
// and Switch Pro mappings read (A 6 ... DPAD_RIGHT 20, triggers 4 and 5,
// GUIDE 11). Devices have exactly these 21 controls: raw ids from 21 upwards
// are the ids the mappings give to the digital directions of the analog
// sticks, which the gamepad presses from axis movement, and a device control
// at such an index would overwrite them every frame. So SDL's extra buttons
// (share/capture, paddles, touchpad) are not reported.
//
// A joystick that SDL does not know as a game controller is laid out the same
// way as far as it goes: its first six axes at 0-5, its first eleven buttons
// at 6-16 and its first hat at 17-20; the rest of its inputs are not reported.
//
// Mappings written for other raw layouts (Logitech, Wii remote, Mayflash
// adapter) do not match devices reported this way.
namespace GamepadRaw {
constexpr int LEFT_X = 0;
constexpr int LEFT_Y = 1;
constexpr int RIGHT_X = 2;
constexpr int RIGHT_Y = 3;
constexpr int LEFT_TRIGGER = 4;
constexpr int RIGHT_TRIGGER = 5;
constexpr int A = 6;
constexpr int B = 7;
constexpr int X = 8;
constexpr int Y = 9;
constexpr int BACK = 10;
constexpr int GUIDE = 11;
constexpr int START = 12;
constexpr int LEFT_STICK = 13;
constexpr int RIGHT_STICK = 14;
constexpr int LEFT_SHOULDER = 15;
constexpr int RIGHT_SHOULDER = 16;
constexpr int DPAD_UP = 17;
constexpr int DPAD_DOWN = 18;
constexpr int DPAD_LEFT = 19;
constexpr int DPAD_RIGHT = 20;
constexpr int COUNT = 21;
constexpr int FIRST_BUTTON = A;
constexpr int NUM_AXES = 6;

// The control's name in this layout ("LEFT_X", "A", "DPAD_UP" ...), or
// "CONTROL_<index>" past the end.
std::string controlId(int index);
// Controls 0 to count - 1 of this layout with their ranges, at rest
// (controls past the end range over -1..1).
std::vector<GameInputControl> makeControls(int count = COUNT);
}  // namespace GamepadRaw

// One connected game controller or joystick. Its controls follow the raw
// layout above. Control values follow the hardware only while the device is
// enabled; enabling it catches up with the hardware's current state.
class GameInputDevice : public Object {
  KIT_CLASS(GameInputDevice)
  GameInputDevice(int id, std::string name, std::vector<GameInputControl> controls, bool fake);

  // Unique for the run; a device that reconnects gets a new id.
  int id() const { return id_; }
  const std::string& name() const { return name_; }
  bool enabled() const { return enabled_; }
  bool set_enabled(bool on);
  // False once the device has been removed.
  bool connected() const { return connected_; }
  bool isFake() const { return fake_; }

  int numControls() const { return static_cast<int>(controls_.size()); }
  // Null for an index out of range.
  const GameInputControl* getControlAt(int index) const;

 private:
  friend class GameInput;
  // The hardware reports a new value for one control.
  void receive(int index, double value);
  void markRemoved() { connected_ = false; }

  int id_;
  std::string name_;
  std::vector<GameInputControl> controls_;
  std::vector<double> hardware_;  // the latest reported values, enabled or not
  bool enabled_ = false;
  bool connected_ = true;
  bool fake_;
};

}  // namespace kit

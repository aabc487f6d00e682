#pragma once

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/input/actions/PxActionSet.h"

namespace game {

// The abstract controls that actions are bound to.
enum class Control { UP = 0, LEFT = 1, RIGHT = 2, DOWN = 3, RESET = 4, ACCEPT = 5, BACK = 6, PAUSE = 7, CHEAT = 8 };

// A keyboard layout choice. Callers still pass one, but every scheme binds
// the same keys: the bindings come from the save slot alone.
struct KeyboardScheme {
  enum class Kind { Solo = 0, Duo = 1, None = 2, Custom = 3 };
  Kind kind = Kind::Solo;
  bool duoFirst = false;  // the argument of Duo

  static KeyboardScheme Solo() { return {Kind::Solo}; }
  static KeyboardScheme Duo(bool first) { return {Kind::Duo, first}; }
  static KeyboardScheme None() { return {Kind::None}; }
  static KeyboardScheme Custom() { return {Kind::Custom}; }
};

// The game's action set: for each control one action per trigger state, bound
// to the keys and gamepad buttons the save slot names plus the arrow keys and
// the fixed menu keys. Screens ask `check()` of one action; an action answers
// once per engine update, later questions get the same answer.
class Controls : public pxe::PxActionSet {
  KIT_CLASS(Controls)
  using ButtonMap = std::map<Control, std::vector<int>>;

  Controls(std::string name, std::optional<KeyboardScheme> scheme = std::nullopt);

  // Held this frame.
  std::shared_ptr<pxe::PxActionDigital> _up, _left, _right, _down;
  // Pressed this frame.
  std::shared_ptr<pxe::PxActionDigital> _upP, _leftP, _rightP, _downP;
  // Released this frame.
  std::shared_ptr<pxe::PxActionDigital> _upR, _leftR, _rightR, _downR;
  // Pressed this frame.
  std::shared_ptr<pxe::PxActionDigital> _accept, _back, _pause, _reset, _cheat;

  std::map<std::string, std::shared_ptr<pxe::PxActionDigital>> byName;
  // The gamepad ids given to addGamepad and addDefaultGamepad, in call order.
  std::vector<int> gamepadsAdded;

  // Rebuilds the keyboard and gamepad-0 bindings from the save slot, giving
  // missing binding names their defaults first.
  void loadKeyBinds();
  // The fixed layout of a gamepad that has no stored buttons.
  void addDefaultGamepad(int id);
  void addGamepad(int id, const ButtonMap& buttonMap);
  // -1 removes the bindings of every gamepad.
  void removeGamepad(int deviceID = -1);
  void removeKeyboard();
  // Reloads the stored bindings; the scheme changes nothing.
  void setKeyboardScheme(const KeyboardScheme& scheme, bool reset = true);

  // The actions a control drives, each with the state that triggers it.
  std::vector<std::pair<std::shared_ptr<pxe::PxActionDigital>, int>> boundPairs(Control control) const;

  void destroy() override;

 private:
  void bindKeys(Control control, const std::vector<int>& keys);
  void bindButtons(int gamepadID, Control control, const std::vector<int>& buttons);
  void removeDevice(pxe::PxInputDevice device, int deviceID);
};

}  // namespace game

#pragma once

#include "pxe/input/PxInputState.h"
#include "pxe/input/gamepad/PxGamepadInputID.h"

namespace pxe {

class PxGamepad;
struct PxGamepadAnalogStick;

// Whether the axes of a gamepad's sticks are in one state: justMoved (left
// the dead zone this frame) or justReleased (came back inside it).
class PxGamepadAnalogStateList {
 public:
  PxGamepadAnalogStateList(int status, PxGamepad& gamepad) : gamepad(&gamepad), status(status) {}

  PxGamepad* gamepad;
  int status;

  bool checkRaw(int rawID, int state) const;
  bool checkX(int stickID) const;
  bool checkY(int stickID) const;
  // One axis in the state while the other is inside the dead zone (or in
  // the state too).
  bool checkXY(int stickID) const;

  bool LEFT_STICK() const { return checkXY(PxGamepadInputID::LEFT_ANALOG_STICK); }
  bool RIGHT_STICK() const { return checkXY(PxGamepadInputID::RIGHT_ANALOG_STICK); }
  bool LEFT_STICK_X() const { return checkX(PxGamepadInputID::LEFT_ANALOG_STICK); }
  bool LEFT_STICK_Y() const { return checkY(PxGamepadInputID::LEFT_ANALOG_STICK); }
  bool RIGHT_STICK_X() const { return checkX(PxGamepadInputID::RIGHT_ANALOG_STICK); }
  bool RIGHT_STICK_Y() const { return checkY(PxGamepadInputID::RIGHT_ANALOG_STICK); }

 private:
  const PxGamepadAnalogStick* stick(int stickID) const;
};

// The analog values of a gamepad's sticks and triggers (0 inside the dead zone).
class PxGamepadAnalogValueList {
 public:
  explicit PxGamepadAnalogValueList(PxGamepad& gamepad) : gamepad(&gamepad) {}

  PxGamepad* gamepad;

  double getAxis(int id) const;
  double getXAxis(int stickID) const;
  double getYAxis(int stickID) const;

  double LEFT_STICK_X() const { return getXAxis(PxGamepadInputID::LEFT_ANALOG_STICK); }
  double LEFT_STICK_Y() const { return getYAxis(PxGamepadInputID::LEFT_ANALOG_STICK); }
  double RIGHT_STICK_X() const { return getXAxis(PxGamepadInputID::RIGHT_ANALOG_STICK); }
  double RIGHT_STICK_Y() const { return getYAxis(PxGamepadInputID::RIGHT_ANALOG_STICK); }
  double LEFT_TRIGGER() const { return getAxis(PxGamepadInputID::LEFT_TRIGGER); }
  double RIGHT_TRIGGER() const { return getAxis(PxGamepadInputID::RIGHT_TRIGGER); }
  double POINTER_X() const { return getAxis(PxGamepadInputID::POINTER_X); }
  double POINTER_Y() const { return getAxis(PxGamepadInputID::POINTER_Y); }
};

// A gamepad's analog views.
class PxGamepadAnalogList {
 public:
  explicit PxGamepadAnalogList(PxGamepad& gamepad)
      : value(gamepad),
        justMoved(PxInputState::JUST_PRESSED, gamepad),
        justReleased(PxInputState::JUST_RELEASED, gamepad) {}

  PxGamepadAnalogValueList value;
  PxGamepadAnalogStateList justMoved;
  PxGamepadAnalogStateList justReleased;
};

}  // namespace pxe

#pragma once

#include "pxe/input/PxInput.h"
#include "pxe/input/actions/PxActionInput.h"

namespace pxe {

class PxGamepad;

// A logical gamepad button in one trigger state, on the gamepad chosen by
// `deviceID` (PxInputDeviceID: the first active one, all, or a slot of the
// manager's active list).
//
// The binding keeps its own copy of the button's state and moves it each
// time its action is evaluated, so its just-states count evaluations (one
// per engine update at most), not frames.
class PxActionInputDigitalGamepad : public PxActionInputDigital {
  KIT_CLASS(PxActionInputDigitalGamepad)
  PxActionInputDigitalGamepad(int inputID, int trigger, int gamepadID = PxInputDeviceID::FIRST_ACTIVE)
      : PxActionInputDigital(PxInputDevice::GAMEPAD, inputID, trigger, gamepadID), input(inputID) {}

  PxInput input;

  void update() override;
  bool check(PxAction& action) override { return input.hasState(trigger); }

 private:
  std::shared_ptr<PxGamepad> selectedGamepad() const;
};

}  // namespace pxe

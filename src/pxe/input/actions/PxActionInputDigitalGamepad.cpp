/*
 * Copies a button's state from the chosen gamepad into the binding's own input. update finds the
 * gamepad by deviceID, decides whether the button is down and calls press or release; check then
 * compares the result with trigger, so update has to run first.
 */
#include "pxe/input/actions/PxActionInputDigitalGamepad.h"

#include "pxe/PxG.h"
#include "pxe/input/PxGamepadManager.h"

namespace pxe {

KIT_BIND(PxActionInputDigitalGamepad, PxActionInputDigital, "pxe.input.actions.PxActionInputDigitalGamepad") {}

std::shared_ptr<PxGamepad> PxActionInputDigitalGamepad::selectedGamepad() const {
  const auto& manager = PxG::gamepads;
  if (!manager) return nullptr;
  if (deviceID == PxInputDeviceID::FIRST_ACTIVE) return manager->getFirstActiveGamepad();
  // A slot outside the active list gives null, so the index stays in range.
  if (deviceID >= 0 && deviceID < static_cast<int>(manager->_activeGamepads.size()))
    return manager->_activeGamepads[deviceID];
  return nullptr;
}

void PxActionInputDigitalGamepad::update() {
  if (deviceID == PxInputDeviceID::ALL) {
    // With ALL, the binding lets go only when no gamepad has the button down.
    bool down = PxG::gamepads && (PxG::gamepads->anyHasState(inputID, PxInputState::PRESSED) ||
                                  PxG::gamepads->anyHasState(inputID, PxInputState::JUST_PRESSED));
    down ? input.press() : input.release();
    return;
  }
  std::shared_ptr<PxGamepad> gamepad = selectedGamepad();
  if (!gamepad) {
    // A slot that holds no gamepad keeps the last state; with no active
    // gamepad the first-active binding lets go.
    if (deviceID == PxInputDeviceID::FIRST_ACTIVE) input.release();
    return;
  }
  // Here the released state is asked directly: the binding lets go when released->ANY() is true
  // and is pressed otherwise.
  if (inputID == PxGamepadInputID::ANY && trigger == PxInputState::RELEASED) {
    gamepad->released->ANY() ? input.release() : input.press();
    return;
  }
  bool down =
      gamepad->checkState(inputID, PxInputState::PRESSED) || gamepad->checkState(inputID, PxInputState::JUST_PRESSED);
  down ? input.press() : input.release();
}

}  // namespace pxe

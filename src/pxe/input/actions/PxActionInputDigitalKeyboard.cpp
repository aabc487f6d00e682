/*
 * Answers whether a key is in its trigger state by asking the shared keyboard PxG::keys, and
 * answers false while there is none.
 */
#include "pxe/input/actions/PxActionInputDigitalKeyboard.h"

#include "pxe/PxG.h"
#include "pxe/input/PxKeyboard.h"

namespace pxe {

KIT_BIND(PxActionInputDigitalKeyboard, PxActionInputDigital, "pxe.input.actions.PxActionInputDigitalKeyboard") {}

bool PxActionInputDigitalKeyboard::check(PxAction&) {
  if (!PxG::keys) return false;
  // The trigger is a plain int, so a value outside these four states never reaches the keyboard.
  switch (trigger) {
    case PxInputState::PRESSED:
    case PxInputState::RELEASED:
    case PxInputState::JUST_PRESSED:
    case PxInputState::JUST_RELEASED:
      return PxG::keys->checkStatus(inputID, trigger);
    default:
      return false;
  }
}

}  // namespace pxe

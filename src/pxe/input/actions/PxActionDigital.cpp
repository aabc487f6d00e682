/*
 * Adds a callback to the digital and analog actions: check evaluates the bindings through
 * checkThenCall, which then calls it on a true answer. addKey and addGamepad build a binding and
 * hand it to the base list.
 */
#include "pxe/input/actions/PxActionDigital.h"

#include "pxe/input/actions/PxActionInputDigitalGamepad.h"
#include "pxe/input/actions/PxActionInputDigitalKeyboard.h"

namespace pxe {

KIT_BIND(PxActionDigital, PxAction, "pxe.input.actions.PxActionDigital") {}
KIT_BIND(PxActionAnalog, PxAction, "pxe.input.actions.PxActionAnalog") {}

bool PxActionDigital::check() { return checkThenCall(*this, callback); }

void PxActionDigital::destroy() {
  callback = nullptr;
  PxAction::destroy();
}

PxActionDigital& PxActionDigital::addKey(int key, int trigger) {
  // Each call makes a new binding and the base's duplicate test compares pointers, so adding the
  // same key twice gives two bindings.
  addGenericInput(std::make_shared<PxActionInputDigitalKeyboard>(key, trigger));
  return *this;
}

PxActionDigital& PxActionDigital::addGamepad(int inputID, int trigger, int gamepadID) {
  addGenericInput(std::make_shared<PxActionInputDigitalGamepad>(inputID, trigger, gamepadID));
  return *this;
}

bool PxActionAnalog::check() { return checkThenCall(*this, callback); }

void PxActionAnalog::destroy() {
  callback = nullptr;
  PxAction::destroy();
}

}  // namespace pxe

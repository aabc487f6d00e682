/*
 * Moves one key or button through its four states and exposes it by name. press() and release()
 * note the state they leave in last, update() compares last with current to tell a fresh
 * just-state from one already shown, and the queries read current alone.
 */
#include "pxe/input/PxInput.h"

namespace pxe {

KIT_BIND(PxInput, kit::Object, "pxe.input.PxInput") {
  b.field("ID", &PxInput::ID);
  b.field("current", &PxInput::current);
  b.field("last", &PxInput::last);
  b.readOnly("justReleased", &PxInput::justReleased);
  b.readOnly("pressed", &PxInput::pressed);
  b.readOnly("justPressed", &PxInput::justPressed);
  b.method("press", &PxInput::press);
  b.method("release", &PxInput::release);
  b.method("update", &PxInput::update);
  b.method("reset", &PxInput::reset);
  b.method("hasState", &PxInput::hasState);
}

void PxInput::press() {
  last = current;
  current = isDown(current) ? PxInputState::PRESSED : PxInputState::JUST_PRESSED;
}

void PxInput::release() {
  last = current;
  current = isDown(current) ? PxInputState::JUST_RELEASED : PxInputState::RELEASED;
}

void PxInput::update() {
  // A just-state made by an event since the last update is kept for this
  // frame (last differs from current); one already seen becomes steady.
  if (last == PxInputState::JUST_RELEASED && current == PxInputState::JUST_RELEASED)
    current = PxInputState::RELEASED;
  else if (last == PxInputState::JUST_PRESSED && current == PxInputState::JUST_PRESSED)
    current = PxInputState::PRESSED;
  // A press from rest gives last 0 and current 2; the first update keeps 2 and copies it here, so
  // the second finds both equal and steps down to 1.
  last = current;
}

// Silent, unlike release(): a held key goes straight to 0 and never reads just released.
void PxInput::reset() {
  current = PxInputState::RELEASED;
  last = PxInputState::RELEASED;
}

bool PxInput::hasState(int state) const {
  switch (state) {
    case PxInputState::JUST_RELEASED:
      return current == PxInputState::JUST_RELEASED;
    case PxInputState::RELEASED:
      return current == PxInputState::RELEASED || current == PxInputState::JUST_RELEASED;
    case PxInputState::PRESSED:
      return isDown(current);
    case PxInputState::JUST_PRESSED:
      return current == PxInputState::JUST_PRESSED;
    default:
      return false;
  }
}

}  // namespace pxe

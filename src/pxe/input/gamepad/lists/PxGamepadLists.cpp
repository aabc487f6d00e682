// The gamepad's list views: each answers from the gamepad it belongs to.
#include "pxe/input/gamepad/PxGamepad.h"

namespace pxe {

bool PxBaseGamepadList::ANY() const {
  // Every button sits at its own raw id, so looking it up again by ID finds itself.
  for (const auto& button : gamepad->buttons)
    if (button && gamepad->checkRawState(button->ID, status)) return true;
  // Null slots are skipped, so a gamepad with no buttons yet ends here for every status.
  return false;
}

bool PxGamepadButtonList::check(int id) const {
  // Without a mapping the answer is false for every status, released included.
  return gamepad->mapping && gamepad->checkRawState(gamepad->mapping->getRawID(id), status);
}

const PxGamepadAnalogStick* PxGamepadAnalogStateList::stick(int stickID) const {
  // A null result makes checkX, checkY and checkXY answer false.
  return gamepad->mapping ? gamepad->mapping->getAnalogStick(stickID) : nullptr;
}

bool PxGamepadAnalogStateList::checkRaw(int rawID, int state) const { return gamepad->checkRawState(rawID, state); }

bool PxGamepadAnalogStateList::checkX(int stickID) const {
  const PxGamepadAnalogStick* s = stick(stickID);
  return s && checkRaw(s->x, status);
}

bool PxGamepadAnalogStateList::checkY(int stickID) const {
  const PxGamepadAnalogStick* s = stick(stickID);
  return s && checkRaw(s->y, status);
}

// For justMoved, x leaving the dead zone while y rests inside it gives true, but x leaving while y
// is already held outside gives false, as the stick had moved before. For justReleased, one axis
// coming back does not count until the other is inside too.
bool PxGamepadAnalogStateList::checkXY(int stickID) const {
  const PxGamepadAnalogStick* s = stick(stickID);
  if (!s) return false;
  bool xs = checkRaw(s->x, status);
  bool ys = checkRaw(s->y, status);
  if (xs && ys) return true;
  // RELEASED matches JUST_RELEASED too: the other axis is inside the dead zone.
  if (xs) return checkRaw(s->y, PxInputState::RELEASED);
  if (ys) return checkRaw(s->x, PxInputState::RELEASED);
  return false;
}

// No support test is made here, unlike in the motion and pointer lists.
double PxGamepadAnalogValueList::getAxis(int id) const { return gamepad->getAxis(id); }

double PxGamepadAnalogValueList::getXAxis(int stickID) const {
  // The stick is looked up on each call, so a changed mapping or attachment takes effect at once.
  return gamepad->mapping ? gamepad->getAnalogXAxisValue(gamepad->mapping->getAnalogStick(stickID)) : 0;
}

double PxGamepadAnalogValueList::getYAxis(int stickID) const {
  return gamepad->mapping ? gamepad->getAnalogYAxisValue(gamepad->mapping->getAnalogStick(stickID)) : 0;
}

bool PxGamepadMotionValueList::isSupported() const { return gamepad->mapping && gamepad->mapping->supportsMotion; }

double PxGamepadMotionValueList::getAxis(int id) const { return isSupported() ? gamepad->getAxis(id) : 0; }

// The flag belongs to the mapping, not to the attachment: MayflashWiiRemoteMapping sets it
// although only its NUNCHUK table has pointer rows.
bool PxGamepadPointerValueList::isSupported() const { return gamepad->mapping && gamepad->mapping->supportsPointer; }

double PxGamepadPointerValueList::getAxis(int id) const { return isSupported() ? gamepad->getAxis(id) : 0; }

}  // namespace pxe

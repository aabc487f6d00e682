/*
 * Translates control ids both ways between a model's raw numbering and the logical one. A lookup
 * tries the button table first and then the digital directions of the sticks, and ends in -1 when
 * neither has the id. The way from raw to logical reads the mapping's current sticks, while the
 * way back is static and works on the sticks its caller passes.
 */
#include "pxe/input/gamepad/mappings/PxGamepadMapping.h"

#include "pxe/input/gamepad/PxGamepadInputID.h"

namespace pxe {

PxGamepadAttachment PxGamepadMapping::set_attachment(PxGamepadAttachment attachment) {
  attachment_ = attachment;
  return attachment;
}

const PxGamepadAnalogStick* PxGamepadMapping::getAnalogStick(int id) const {
  if (id == PxGamepadInputID::LEFT_ANALOG_STICK) return leftStick;
  if (id == PxGamepadInputID::RIGHT_ANALOG_STICK) return rightStick;
  return nullptr;
}

namespace {
// Up, down, left, right as the stick descriptors list them; the logical ids
// run clockwise from up.
int directionID(const PxGamepadAnalogStick* stick, int rawID, int upID) {
  // A direction without a raw id (-1) names nothing.
  if (!stick || rawID == -1) return -1;
  // The offsets follow the clockwise order, not the order of these tests: with upID 34, rawLeft
  // gives 37 and rawRight gives 35.
  if (rawID == stick->rawUp) return upID;
  if (rawID == stick->rawDown) return upID + 2;
  if (rawID == stick->rawLeft) return upID + 3;
  if (rawID == stick->rawRight) return upID + 1;
  return -1;
}

int directionRaw(const PxGamepadAnalogStick* stick, int id, int upID) {
  if (!stick) return -1;
  // Undoes directionID: id 36 with upID 34 leaves 2, which is down.
  switch (id - upID) {
    case 0:
      return stick->rawUp;
    case 1:
      return stick->rawRight;
    case 2:
      return stick->rawDown;
    case 3:
      return stick->rawLeft;
    default:
      return -1;
  }
}
}  // namespace

int PxGamepadMapping::stickDirectionID(int rawID) const {
  int id = directionID(leftStick, rawID, PxGamepadInputID::LEFT_STICK_DIGITAL_UP);
  // The right stick is asked only when the left has no match, so a raw id found on both counts as
  // the left stick's.
  return id != -1 ? id : directionID(rightStick, rawID, PxGamepadInputID::RIGHT_STICK_DIGITAL_UP);
}

int PxGamepadMapping::stickDirectionRaw(int id, const PxGamepadAnalogStick* left, const PxGamepadAnalogStick* right) {
  if (id >= PxGamepadInputID::LEFT_STICK_DIGITAL_UP && id <= PxGamepadInputID::LEFT_STICK_DIGITAL_LEFT)
    return directionRaw(left, id, PxGamepadInputID::LEFT_STICK_DIGITAL_UP);
  if (id >= PxGamepadInputID::RIGHT_STICK_DIGITAL_UP && id <= PxGamepadInputID::RIGHT_STICK_DIGITAL_LEFT)
    return directionRaw(right, id, PxGamepadInputID::RIGHT_STICK_DIGITAL_UP);
  return -1;
}

int PxGamepadMapping::tableID(PxGamepadRawTable table, int rawID) const {
  // The test is whether an entry was found, not what it holds, so a found id of 0 still counts.
  if (auto id = idInTable(table, rawID)) return *id;
  return stickDirectionID(rawID);
}

int PxGamepadMapping::tableRaw(PxGamepadRawTable table, int id, const PxGamepadAnalogStick* left,
                               const PxGamepadAnalogStick* right) {
  if (auto raw = rawInTable(table, id)) return *raw;
  return stickDirectionRaw(id, left, right);
}

}  // namespace pxe

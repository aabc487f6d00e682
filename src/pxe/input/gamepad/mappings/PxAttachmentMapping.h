#pragma once

#include "pxe/input/gamepad/mappings/PxGamepadMapping.h"

namespace pxe {

// The mapping of a Wii remote, whose layout follows what is plugged into it:
// one button table per attachment (DEFAULT, NUNCHUK, CLASSIC_CONTROLLER) and
// sticks chosen by set_attachment (the d-pad read as a stick when alone, the
// nunchuk's stick, or both sticks of the classic controller).
//
// Alone and with the nunchuk, raw ids name only the table's buttons; the
// nunchuk's stick directions are followed from the logical id only. With the
// classic controller both sticks' directions go both ways.
template <class ID>
class PxAttachmentMapping : public PxGamepadMapping {
 public:
  PxGamepadAttachment set_attachment(PxGamepadAttachment attachment) override {
    leftStick = attachment == PxGamepadAttachment::NONE ? &ID::REMOTE_DPAD : &ID::LEFT_ANALOG_STICK;
    rightStick = attachment == PxGamepadAttachment::WII_CLASSIC_CONTROLLER ? &ID::RIGHT_ANALOG_STICK : nullptr;
    return PxGamepadMapping::set_attachment(attachment);
  }

  int getID(int rawID) const override {
    switch (attachment()) {
      case PxGamepadAttachment::WII_NUNCHUCK:
        return getIDNunchuk(rawID);
      case PxGamepadAttachment::WII_CLASSIC_CONTROLLER:
        return getIDClassicController(rawID);
      case PxGamepadAttachment::NONE:
        break;
    }
    return getIDDefault(rawID);
  }

  int getRawID(int id) const override {
    switch (attachment()) {
      case PxGamepadAttachment::WII_NUNCHUCK:
        return getRawNunchuk(id);
      case PxGamepadAttachment::WII_CLASSIC_CONTROLLER:
        return getRawClassicController(id);
      case PxGamepadAttachment::NONE:
        break;
    }
    return getRawDefault(id);
  }

  int getIDDefault(int rawID) const { return idInTable(ID::DEFAULT, rawID).value_or(-1); }
  int getIDNunchuk(int rawID) const { return idInTable(ID::NUNCHUK, rawID).value_or(-1); }
  int getIDClassicController(int rawID) const { return tableID(ID::CLASSIC_CONTROLLER, rawID); }
  int getRawDefault(int id) const { return rawInTable(ID::DEFAULT, id).value_or(-1); }
  int getRawNunchuk(int id) const { return tableRaw(ID::NUNCHUK, id, &ID::LEFT_ANALOG_STICK, nullptr); }
  int getRawClassicController(int id) const {
    return tableRaw(ID::CLASSIC_CONTROLLER, id, &ID::LEFT_ANALOG_STICK, &ID::RIGHT_ANALOG_STICK);
  }
};

}  // namespace pxe

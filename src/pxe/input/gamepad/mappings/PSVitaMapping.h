#pragma once

#include "pxe/input/gamepad/id/PxGamepadRawIDs.h"
#include "pxe/input/gamepad/mappings/PxTableMapping.h"

namespace pxe {

// The PS Vita, whose stick y axes run upwards.
class PSVitaMapping : public PxTableMapping<PSVitaID> {
 public:
  bool isAxisFlipped(int axisID) const override {
    return axisID == PSVitaID::LEFT_ANALOG_STICK.y || axisID == PSVitaID::RIGHT_ANALOG_STICK.y;
  }
};

}  // namespace pxe

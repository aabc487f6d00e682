#pragma once

#include "pxe/input/gamepad/id/PxGamepadRawIDs.h"
#include "pxe/input/gamepad/mappings/PxTableMapping.h"

namespace pxe {

// The left Joy-Con held alone: one stick, no d-pad buttons.
class SwitchJoyconLeftMapping : public PxTableMapping<SwitchJoyconLeftID> {
 public:
  void initValues() override {
    PxTableMapping::initValues();
    supportsMotion = true;
  }
};

}  // namespace pxe

/*
 * Uses the fixed table and sticks of SwitchProID, and turns motion support on when initValues
 * runs.
 */
#pragma once

#include "pxe/input/gamepad/id/PxGamepadRawIDs.h"
#include "pxe/input/gamepad/mappings/PxTableMapping.h"

namespace pxe {

// The Switch Pro controller.
class SwitchProMapping : public PxTableMapping<SwitchProID> {
 public:
  void initValues() override {
    PxTableMapping::initValues();
    supportsMotion = true;
  }
};

}  // namespace pxe

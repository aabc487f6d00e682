#pragma once

#include "pxe/input/gamepad/id/PxGamepadRawIDs.h"
#include "pxe/input/gamepad/mappings/PxTableMapping.h"

namespace pxe {

// The right Joy-Con held alone: its one stick reads as the left stick.
class SwitchJoyconRightMapping : public PxTableMapping<SwitchJoyconRightID> {
 public:
  void initValues() override {
    PxTableMapping::initValues();
    supportsMotion = true;
  }
};

}  // namespace pxe

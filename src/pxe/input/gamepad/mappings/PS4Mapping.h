#pragma once

#include "pxe/input/gamepad/id/PxGamepadRawIDs.h"
#include "pxe/input/gamepad/mappings/PxTableMapping.h"

namespace pxe {

// PS4 controllers, which have motion and pointer (touch pad) axes.
class PS4Mapping : public PxTableMapping<PS4ID> {
 public:
  void initValues() override {
    PxTableMapping::initValues();
    supportsMotion = true;
    supportsPointer = true;
  }
};

}  // namespace pxe

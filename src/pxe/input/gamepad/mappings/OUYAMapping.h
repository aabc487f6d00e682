#pragma once

#include "pxe/input/gamepad/id/PxGamepadRawIDs.h"
#include "pxe/input/gamepad/mappings/PxTableMapping.h"

namespace pxe {

// OUYA controllers.
class OUYAMapping : public PxTableMapping<OUYAID> {};

}  // namespace pxe

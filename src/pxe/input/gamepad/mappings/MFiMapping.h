#pragma once

#include "pxe/input/gamepad/id/PxGamepadRawIDs.h"
#include "pxe/input/gamepad/mappings/PxTableMapping.h"

namespace pxe {

// MFi controllers: the PS4 buttons with sticks of their own.
class MFiMapping : public PxTableMapping<MFiID> {};

}  // namespace pxe

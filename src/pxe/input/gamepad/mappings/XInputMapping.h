#pragma once

#include "pxe/input/gamepad/id/PxGamepadRawIDs.h"
#include "pxe/input/gamepad/mappings/PxTableMapping.h"

namespace pxe {

// XInput controllers, and the fallback for every model without a mapping of its own.
class XInputMapping : public PxTableMapping<XInputID> {};

}  // namespace pxe

#pragma once

#include "pxe/input/gamepad/id/PxGamepadRawIDs.h"
#include "pxe/input/gamepad/mappings/PxTableMapping.h"

namespace pxe {

// Logitech controllers in their own raw layout (face buttons 0 to 3, d-pad 16 to 19).
class LogitechMapping : public PxTableMapping<LogitechID> {};

}  // namespace pxe

#include "pxe/input/PxGamepadManager.h"

namespace pxe {

KIT_BIND(PxGamepadManager, kit::Object, "pxe.input.PxGamepadManager") {}

}  // namespace pxe

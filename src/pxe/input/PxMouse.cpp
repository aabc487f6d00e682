#include "pxe/input/PxMouse.h"

namespace pxe {

KIT_BIND(PxMouse, kit::Object, "pxe.input.PxMouse") {}

}  // namespace pxe

#include "pxe/input/PxTouchManager.h"

namespace pxe {

KIT_BIND(PxTouchManager, kit::Object, "pxe.input.PxTouchManager") {}

}  // namespace pxe

#include "pxe/input/PxKeyboard.h"

namespace pxe {

KIT_BIND(PxKeyboard, kit::Object, "pxe.input.PxKeyboard") {}

}  // namespace pxe

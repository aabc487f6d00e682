/*
 * Registers the debugger's root sprite under its name, without members.
 */
#include "pxe/system/debug/PxDebugger.h"

namespace pxe {

KIT_BIND(PxDebugger, kit::Sprite, "pxe.system.debug.PxDebugger") {}

}  // namespace pxe

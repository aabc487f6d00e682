/*
 * Registers Bitmap under its class name and exposes its smoothing flag.
 */
#include "platform/display/Bitmap.h"

namespace kit {

KIT_BIND(Bitmap, DisplayObject, "kit.display.Bitmap") { b.field("smoothing", &Bitmap::smoothing); }

}  // namespace kit

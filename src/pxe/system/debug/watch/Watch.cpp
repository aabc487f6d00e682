/*
 * Registers two window classes under their dotted names, each constructed from arguments through
 * makeWindowFromArgs.
 */
#include "pxe/system/debug/watch/Watch.h"

#include "pxe/system/debug/watch/Tracker.h"

namespace pxe {

KIT_BIND(Watch, Window, "pxe.system.debug.watch.Watch") { b.constructor(&makeWindowFromArgs<Watch>); }

KIT_BIND(Tracker, Watch, "pxe.system.debug.watch.Tracker") { b.constructor(&makeWindowFromArgs<Tracker>); }

}  // namespace pxe

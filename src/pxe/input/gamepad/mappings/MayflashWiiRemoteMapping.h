#pragma once

#include "pxe/input/gamepad/id/PxGamepadRawIDs.h"
#include "pxe/input/gamepad/mappings/PxAttachmentMapping.h"

namespace pxe {

// A Wii remote seen through a Mayflash adapter, which reports its pointer.
class MayflashWiiRemoteMapping : public PxAttachmentMapping<MayflashWiiRemoteID> {
 public:
  void initValues() override { supportsPointer = true; }
};

}  // namespace pxe

#pragma once

#include "pxe/input/gamepad/id/PxGamepadRawIDs.h"
#include "pxe/input/gamepad/mappings/PxAttachmentMapping.h"

namespace pxe {

// The Wii remote with its motion axes; raw axis 4 runs the wrong way.
class WiiRemoteMapping : public PxAttachmentMapping<WiiRemoteID> {
 public:
  void initValues() override { supportsMotion = true; }
  bool isAxisFlipped(int axisID) const override { return axisID == 4; }
};

}  // namespace pxe

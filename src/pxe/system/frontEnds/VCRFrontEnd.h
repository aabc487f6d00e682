#pragma once

namespace pxe {

// Frame stepping switches read by the frame loop; nothing in the game sets them.
class VCRFrontEnd {
 public:
  bool paused = false;
  bool stepRequested = false;
};

}  // namespace pxe

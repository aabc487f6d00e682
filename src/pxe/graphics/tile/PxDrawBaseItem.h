#pragma once

namespace pxe {

// Base of the camera draw batches; counts draw calls per frame.
class PxDrawBaseItem {
 public:
  static inline int drawCalls = 0;
};

}  // namespace pxe

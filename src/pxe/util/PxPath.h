#pragma once

namespace pxe {

// Steers an object along nodes. Until paths land it does nothing.
class PxPath {
 public:
  bool active = true;
  void update(double elapsed) {}
};

}  // namespace pxe

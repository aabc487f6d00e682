#pragma once

namespace pxe {

// Music, sounds and the volume keys. Until sound lands it plays nothing.
class SoundFrontEnd {
 public:
  void update(double elapsed) {}
  void destroy(bool forceDestroy = false) {}
  void onFocusLost() {}
  void onFocus() {}
};

}  // namespace pxe

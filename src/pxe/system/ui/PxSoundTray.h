#pragma once

#include "platform/display/DisplayObject.h"

namespace pxe {

// The volume overlay. Until sound lands it shows nothing.
class PxSoundTray : public kit::Sprite {
 public:
  bool active = false;
  void update(double ms) {}
  void screenCenter() {}
};

}  // namespace pxe

#pragma once

#include "pxe/system/scaleModes/BaseScaleMode.h"

namespace pxe {

// The largest game size with the game's width-to-height ratio that fits the
// window (or covers it, with fillScreen).
class RatioScaleMode : public BaseScaleMode {
 public:
  explicit RatioScaleMode(bool fillScreen = false) : fillScreen(fillScreen) {}
  bool fillScreen;

 protected:
  void updateGameSize(int width, int height) override;
};

}  // namespace pxe

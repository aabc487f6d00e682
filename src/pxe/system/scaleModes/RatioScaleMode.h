#pragma once

#include "pxe/system/scaleModes/BaseScaleMode.h"

namespace pxe {

// Keeps the game's width-to-height ratio: the whole game fits in the window
// with bars where the ratios differ, or, with fillScreen, the game covers the
// whole window and its sides fall outside.
class RatioScaleMode : public BaseScaleMode {
 public:
  explicit RatioScaleMode(bool fillScreen = false) : fillScreen(fillScreen) {}
  bool fillScreen;

  void updateGameSize(int width, int height) override;
};

}  // namespace pxe

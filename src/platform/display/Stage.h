#pragma once

#include "platform/display/DisplayObject.h"

namespace kit {

enum class StageDisplayState { Normal, FullScreen, FullScreenInteractive };

// The root of the display list, one per window. Its size follows the window;
// the application dispatches "enterFrame", "resize", "activate" and
// "deactivate" on it.
class Stage : public DisplayObjectContainer {
  KIT_CLASS(Stage)
  Stage() = default;

  int stageWidth = 0;
  int stageHeight = 0;
  double frameRate = 60;  // the application paces "enterFrame" to it
  StageDisplayState displayState = StageDisplayState::Normal;
  bool noScale = true;     // the game area is laid out by the engine
  bool alignTopLeft = true;
  uint32_t color = 0xFF000000;

  // Sets the size and dispatches "resize" when it changed.
  void resize(int width, int height);
};

}  // namespace kit

/*
 * Registers the stage's size and frame rate, and stores a new size before sending "resize", so
 * that listeners read the new values.
 */
#include "platform/display/Stage.h"

namespace kit {

KIT_BIND(Stage, DisplayObjectContainer, "kit.display.Stage") {
  b.field("stageWidth", &Stage::stageWidth);
  b.field("stageHeight", &Stage::stageHeight);
  b.field("frameRate", &Stage::frameRate);
}

void Stage::resize(int width, int height) {
  if (width == stageWidth && height == stageHeight) return;
  stageWidth = width;
  stageHeight = height;
  dispatchEvent(Event::RESIZE);
}

}  // namespace kit

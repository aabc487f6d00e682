/*
 * Reads the engine's mouse for the widgets, and answers false or 0 while there is no mouse or no
 * left button to ask.
 */
#include "uikit/PxUIPointer.h"

#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/input/PxMouse.h"

namespace uikit {

bool PxUIPointer::over(pxe::PxSprite& sprite) {
  const auto& mouse = pxe::PxG::mouse();
  if (!mouse || !sprite.exists() || !sprite.visible()) return false;
  std::shared_ptr<pxe::PxCamera> camera;
  // Only the first camera counts; a sprite without cameras passes a null one on to overlaps.
  if (auto cameras = sprite.cameras(); cameras && !cameras->empty()) camera = cameras->front();
  return mouse->overlaps(&sprite, camera);
}

bool PxUIPointer::justPressed() {
  const auto& mouse = pxe::PxG::mouse();
  return mouse && mouse->_leftButton && mouse->_leftButton->justPressed();
}

bool PxUIPointer::justReleased() {
  const auto& mouse = pxe::PxG::mouse();
  return mouse && mouse->_leftButton && mouse->_leftButton->justReleased();
}

int PxUIPointer::wheel() {
  const auto& mouse = pxe::PxG::mouse();
  return mouse ? mouse->wheel : 0;
}

}  // namespace uikit

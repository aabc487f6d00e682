/*
 * Keeps a finger's position in game pixels and turns its press and release into a swipe. Each move
 * converts the stage position, scales it and then refreshes the derived positions. update()
 * advances the input before reading its state, so a press saves the place and ticks that the
 * release later hands to the swipe.
 */
#include "pxe/input/touch/PxTouch.h"

#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/input/PxSwipe.h"
#include "pxe/system/scaleModes/BaseScaleMode.h"
#include "pxe/util/PxDestroyUtil.h"

namespace pxe {

PxTouch::PxTouch(int stageX, int stageY, int pointID)
    : input(std::make_unique<PxInput>(pointID)), justPressedPosition(PxPoint::get()) {
  setXY(stageX, stageY);
}

void PxTouch::setXY(int stageX, int stageY) {
  flashPoint = stageToGame(stageX, stageY);
  // Without a scale mode the factor is 1.
  double scaleX = PxG::scaleMode ? PxG::scaleMode->scale->x() : 1;
  double scaleY = PxG::scaleMode ? PxG::scaleMode->scale->y() : 1;
  _globalScreenX = toGamePixels(flashPoint.x, scaleX);
  _globalScreenY = toGamePixels(flashPoint.y, scaleY);
  updatePositions();
}

void PxTouch::recycle(int stageX, int stageY, int pointID) {
  setXY(stageX, stageY);
  input->ID = pointID;
  input->reset();
}

void PxTouch::update() {
  // destroy() drops the input, so an update after it does nothing.
  if (!input) return;
  input->update();
  if (input->current == PxInputState::JUST_PRESSED) {
    if (justPressedPosition) justPressedPosition->set(screenX, screenY);
    justPressedTimeInTicks = PxG::game ? PxG::game->ticks : 0;
  } else if (input->current == PxInputState::JUST_RELEASED) {
    PxG::swipes.push_back(
        std::make_shared<PxSwipe>(input->ID, justPressedPosition, getScreenPosition(), justPressedTimeInTicks));
  }
}

void PxTouch::destroy() {
  input = nullptr;
  justPressedPosition = PxDestroyUtil::put(justPressedPosition);
  flashPoint = {};
}

}  // namespace pxe

/*
 * Follows a mouse button from stage events to swipes. The event handlers only press or release the
 * input; update() then runs the base update and acts on the resulting state. A fresh press records
 * the screen position and game ticks, and a fresh release builds a swipe from that record.
 */
#include "pxe/input/mouse/PxMouseButton.h"

#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/input/PxMouse.h"
#include "pxe/input/PxSwipe.h"
#include "pxe/util/PxDestroyUtil.h"

namespace pxe {

PxMouseButton::PxMouseButton(int id) : PxInput(id), justPressedPosition(PxPoint::get()) {}

std::shared_ptr<PxMouseButton> PxMouseButton::getByID(int id) {
  const auto& mouse = PxG::mouse();
  if (!mouse) return nullptr;
  switch (id) {
    case PxMouseButtonID::LEFT:
      return mouse->_leftButton;
    case PxMouseButtonID::MIDDLE:
      return mouse->_middleButton;
    case PxMouseButtonID::RIGHT:
      return mouse->_rightButton;
    default:
      return nullptr;
  }
}

void PxMouseButton::onDown(kit::Event&) {
  if (PxG::mouse() && PxG::mouse()->enabled) press();
}

void PxMouseButton::onUp(kit::Event&) {
  if (PxG::mouse() && PxG::mouse()->enabled) release();
}

void PxMouseButton::update() {
  PxInput::update();
  const auto& mouse = PxG::mouse();
  if (!mouse) return;
  int32_t ticks = PxG::game ? PxG::game->ticks : 0;
  if (current == PxInputState::JUST_PRESSED) {
    if (justPressedPosition) justPressedPosition->set(mouse->screenX, mouse->screenY);
    justPressedTimeInTicks = ticks;
  } else if (current == PxInputState::JUST_RELEASED) {
    PxG::swipes.push_back(
        std::make_shared<PxSwipe>(ID, justPressedPosition, mouse->getScreenPosition(), justPressedTimeInTicks));
  }
}

// The point was taken from the pool in the constructor and is given back here; update() tests it
// for null before writing to it.
void PxMouseButton::destroy() { justPressedPosition = PxDestroyUtil::put(justPressedPosition); }

}  // namespace pxe

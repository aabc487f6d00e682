/*
 * Follows each finger by its point id: stage events press, move and release touches as they
 * arrive, and update ages them once per call. A touch in use sits in both list and _touchesCache;
 * when it is done it moves to _inactiveTouches, from where recycle takes it for the next new
 * finger. Code that changes one of these containers has to keep the others in step.
 */
#include "pxe/input/PxTouchManager.h"

#include <cmath>

#include "platform/input/InputEvent.h"
#include "pxe/util/PxDestroyUtil.h"

namespace pxe {

KIT_BIND(PxTouchManager, kit::Object, "pxe.input.touch.PxTouchManager") {
  b.method("reset", &PxTouchManager::reset);
  b.method("update", &PxTouchManager::update);
  b.method("destroy", &PxTouchManager::destroy);
}

int PxTouchManager::maxTouchPoints = 0;

namespace {
int stagePixel(double value) { return std::isfinite(value) ? static_cast<int>(value) : 0; }
}  // namespace

PxTouchManager::PxTouchManager() {
  maxTouchPoints = 2;
  listeners_.add(kit::TouchEvent::TOUCH_BEGIN,
                 [this](kit::Event& e) { handleTouchBegin(static_cast<kit::TouchEvent&>(e)); });
  listeners_.add(kit::TouchEvent::TOUCH_END,
                 [this](kit::Event& e) { handleTouchEnd(static_cast<kit::TouchEvent&>(e)); });
  listeners_.add(kit::TouchEvent::TOUCH_MOVE,
                 [this](kit::Event& e) { handleTouchMove(static_cast<kit::TouchEvent&>(e)); });
}

std::shared_ptr<PxTouch> PxTouchManager::touchOf(int pointID) const {
  auto it = _touchesCache.find(pointID);
  return it == _touchesCache.end() ? nullptr : it->second;
}

std::shared_ptr<PxTouch> PxTouchManager::add(std::shared_ptr<PxTouch> touch) {
  list.push_back(touch);
  _touchesCache[touch->input->ID] = touch;
  return touch;
}

std::shared_ptr<PxTouch> PxTouchManager::recycle(int stageX, int stageY, int pointID) {
  std::shared_ptr<PxTouch> touch;
  if (_inactiveTouches.empty()) {
    touch = std::make_shared<PxTouch>(stageX, stageY, pointID);
  } else {
    touch = _inactiveTouches.back();
    _inactiveTouches.pop_back();
    // The new id has to be set before add, which files the touch under input->ID.
    touch->recycle(stageX, stageY, pointID);
  }
  return add(std::move(touch));
}

void PxTouchManager::handleTouchBegin(kit::TouchEvent& event) {
  int x = stagePixel(event.stageX), y = stagePixel(event.stageY);
  std::shared_ptr<PxTouch> touch = touchOf(event.touchPointID);
  // A finger that comes down again under an id whose touch is still in use presses that touch, so
  // the id does not get a second one.
  if (touch)
    touch->setXY(x, y);
  else
    touch = recycle(x, y, event.touchPointID);
  touch->input->press();
}

void PxTouchManager::handleTouchEnd(kit::TouchEvent& event) {
  // An id not in use is ignored, such as that of a finger still held down after reset.
  if (auto touch = touchOf(event.touchPointID)) touch->input->release();
}

void PxTouchManager::handleTouchMove(kit::TouchEvent& event) {
  if (auto touch = touchOf(event.touchPointID)) touch->setXY(stagePixel(event.stageX), stagePixel(event.stageY));
}

void PxTouchManager::update() {
  // Backward, so that erasing entry i moves only entries already visited.
  for (size_t i = list.size(); i-- > 0;) {
    std::shared_ptr<PxTouch> touch = list[i];
    // A touch is taken out only if it was RELEASED before this call; one that becomes so in
    // touch->update() stays until the next call.
    if (touch->input->current == PxInputState::RELEASED) {
      touch->input->reset();
      _touchesCache.erase(touch->input->ID);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      _inactiveTouches.push_back(std::move(touch));
    } else {
      touch->update();
    }
  }
}

void PxTouchManager::reset() {
  _touchesCache.clear();
  for (auto& touch : list) {
    touch->input->reset();
    _inactiveTouches.push_back(touch);
  }
  list.clear();
}

void PxTouchManager::destroy() {
  // The manager hears no touch after this: its listeners go with its lists.
  listeners_.remove();
  // Recycling moves a touch from one vector to the other, so it is not destroyed twice.
  PxDestroyUtil::destroyArray(list);
  PxDestroyUtil::destroyArray(_inactiveTouches);
  _touchesCache.clear();
}

}  // namespace pxe

/*
 * Keeps the cameras in one list and, in a second one shared with PxCamera, those that serve as
 * default draw targets. add and remove keep both lists, the cameras' IDs and the flash sprites on
 * the game in step, then tell listeners through a signal. For a frame, lock clears and fills the
 * visible cameras, render draws them and unlock adds their effects on top, so the three belong in
 * that order.
 */
#include "pxe/system/frontEnds/CameraFrontEnd.h"

#include <algorithm>

#include "platform/core/ListSnapshot.h"
#include "platform/gfx/Graphics.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/PxSprite.h"

namespace pxe {

CameraFrontEnd::CameraFrontEnd() { PxCamera::_defaultCameras = defaults; }

std::shared_ptr<PxCamera> CameraFrontEnd::add(std::shared_ptr<PxCamera> camera, bool defaultDrawTarget) {
  if (!camera) return camera;
  if (PxG::game && camera->flashSprite) {
    // Inserting at the input container's index pushes that container up by one, so the flash
    // sprite lies just below it and above those of earlier cameras. A negative index means the
    // container is not a child, and the sprite goes on top.
    int index = PxG::game->getChildIndex(PxG::game->_inputContainer.get());
    PxG::game->addChildAt(camera->flashSprite, index < 0 ? PxG::game->numChildren() : index);
  }
  list->push_back(camera);
  if (defaultDrawTarget) defaults->push_back(camera);
  // The ID is the camera's index in the list: the third camera gets 2.
  camera->ID = static_cast<int32_t>(list->size()) - 1;
  cameraAdded.dispatch(camera);
  return camera;
}

void CameraFrontEnd::remove(const std::shared_ptr<PxCamera>& cameraRef, bool destroy) {
  // A copy: the argument may be the list's own entry, which erase drops.
  std::shared_ptr<PxCamera> camera = cameraRef;
  if (!camera) return;
  auto it = std::find(list->begin(), list->end(), camera);
  if (it == list->end()) return;
  if (camera->flashSprite && camera->flashSprite->parent())
    camera->flashSprite->parent()->removeChild(camera->flashSprite.get());
  list->erase(it);
  defaults->erase(std::remove(defaults->begin(), defaults->end(), camera), defaults->end());
  // Closes the gap in the IDs under tile rendering: after removing 1 from 0, 1, 2, the last camera
  // becomes 1.
  if (PxG::renderTile)
    for (size_t i = 0; i < list->size(); ++i) (*list)[i]->ID = static_cast<int32_t>(i);
  // With destroy set, cameraRemoved listeners receive a camera that is already destroyed.
  if (destroy) camera->destroy();
  cameraRemoved.dispatch(camera);
}

// newCamera must not be in the list yet, because the loop destroys every camera it removes.
void CameraFrontEnd::reset(std::shared_ptr<PxCamera> newCamera, bool addDefault) {
  while (!list->empty()) remove(list->front(), true);
  PxG::camera = nullptr;
  if (addDefault) {
    if (!newCamera) newCamera = std::make_shared<PxCamera>(0, 0, PxG::width, PxG::height, 0);
    PxG::camera = add(newCamera);
    newCamera->ID = 0;
  }
  PxCamera::_defaultCameras = defaults;
}

uint32_t CameraFrontEnd::get_bgColor() const { return PxG::camera ? PxG::camera->bgColor : 0xFF000000; }

uint32_t CameraFrontEnd::set_bgColor(uint32_t color) {
  for (auto& c : *list) c->bgColor = color;
  return color;
}

void CameraFrontEnd::update(double elapsed) {
  // Iterates over a snapshot, so a camera's update may add or remove cameras without upsetting the
  // loop.
  kit::ListSnapshot<std::shared_ptr<PxCamera>> cams(*list);
  for (auto& c : cams)
    if (c && c->exists() && c->active()) c->update(elapsed);
}

void CameraFrontEnd::lock() {
  for (auto& c : *list) {
    if (!c || !c->exists() || !c->visible()) continue;
    if (PxG::renderBlit) {
      c->checkResize();
      c->fill(c->bgColor, c->useBgAlphaBlending);
      if (c->screen) c->screen->dirty = true;
    } else {
      c->clearDrawStack();
      if (c->canvas) c->canvas->graphics().clear();
      // Splits the ARGB colour into RGB and an opacity: 0x80FF0000 fills with 0xFF0000 at 128 /
      // 255, about 0.5.
      c->fill(c->bgColor & 0x00FFFFFF, c->useBgAlphaBlending, ((c->bgColor >> 24) & 0xFF) / 255.0);
    }
  }
}

void CameraFrontEnd::render() {
  for (auto& c : *list)
    if (c && c->exists() && c->visible()) c->render();
}

void CameraFrontEnd::unlock() {
  for (auto& c : *list) {
    if (!c || !c->exists() || !c->visible()) continue;
    c->drawFX();
    if (PxG::renderBlit && c->screen) c->screen->dirty = true;
  }
}

void CameraFrontEnd::resize() {
  for (auto& c : *list) c->onResize();
}

}  // namespace pxe

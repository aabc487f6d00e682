#pragma once

#include <memory>

#include "pxe/PxBasic.h"
#include "pxe/util/PxSignal.h"

namespace pxe {

// The camera list in drawing order and the default camera list.
class CameraFrontEnd {
 public:
  CameraFrontEnd();

  PxCameraListPtr list = std::make_shared<PxCameraList>();
  // The same array object is installed as PxCamera::_defaultCameras.
  PxCameraListPtr defaults = std::make_shared<PxCameraList>();
  PxSignal1<std::shared_ptr<PxCamera>> cameraAdded;
  PxSignal1<std::shared_ptr<PxCamera>> cameraRemoved;
  PxSignal1<std::shared_ptr<PxCamera>> cameraResized;
  bool useBufferLocking = false;

  std::shared_ptr<PxCamera> add(std::shared_ptr<PxCamera> camera, bool defaultDrawTarget = true);
  void remove(const std::shared_ptr<PxCamera>& camera, bool destroy = true);
  // Removes every camera, then adds `newCamera` or a new default camera as PxG::camera.
  void reset(std::shared_ptr<PxCamera> newCamera = nullptr, bool addDefault = true);
  uint32_t get_bgColor() const;
  uint32_t set_bgColor(uint32_t color);
  void update(double elapsed);
  void lock();
  void render();
  void unlock();
  void resize();
};

}  // namespace pxe

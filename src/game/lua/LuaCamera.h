#pragma once

#include <memory>
#include <string>

#include "game/lua/LuaObject.h"

namespace pxe {
class PxCamera;
}

namespace game {

// A camera of the play screen as the global of its field's name
// (`camGame`, `camHUD`, ...): position, alpha and angle, and tweens of
// zoom, position, alpha and angle.
class LuaCamera : public LuaObject {
 public:
  LuaCamera(const std::shared_ptr<pxe::PxCamera>& camera, const std::string& name);

  // Makes the object and lists it in LuaStorage::ListOfCameras.
  static std::shared_ptr<LuaCamera> create(const std::shared_ptr<pxe::PxCamera>& camera, const std::string& name);

  std::shared_ptr<pxe::PxCamera> camera() const;
};

}  // namespace game

/*
 * Wraps a camera as a Lua object with numeric values and tween operations, and create() lists it
 * in LuaStorage::ListOfCameras, where cameraOf looks up the id a script's tween call names.
 */
#include "game/lua/LuaCamera.h"

#include "game/lua/LuaValue.h"
#include "pxe/PxCamera.h"

namespace game {

namespace {

std::shared_ptr<kit::Object> cameraOf(const LuaTarget& target) {
  return LuaObject::targetNamed(LuaStorage::ListOfCameras, target.id, "camera");
}

int tweenZoom(lua_State* L) { return LuaObject::tweenOperation<1>(L, {"zoom"}, LuaObject::readId, cameraOf); }

}  // namespace

LuaCamera::LuaCamera(const std::shared_ptr<pxe::PxCamera>& camera, const std::string& name)
    : LuaObject(camera, name) {
  addValue("alpha", "alpha", 1, Write::Number);
  addValue("angle", "angle", 0, Write::Number);
  // A null camera is accepted and starts at 0.
  addValue("x", "x", camera ? camera->x() : 0.0, Write::Number);
  addValue("y", "y", camera ? camera->y() : 0.0, Write::Number);
  addId();
  addOperation("tweenZoom", tweenZoom);
  addTweens<cameraOf>();
}

// Use this rather than the constructor, which doesn't put the object into the list.
std::shared_ptr<LuaCamera> LuaCamera::create(const std::shared_ptr<pxe::PxCamera>& camera, const std::string& name) {
  auto object = std::make_shared<LuaCamera>(camera, name);
  LuaStorage::ListOfCameras.push_back(object);
  return object;
}

// Gives null when the target is gone or isn't a camera.
std::shared_ptr<pxe::PxCamera> LuaCamera::camera() const { return std::dynamic_pointer_cast<pxe::PxCamera>(target()); }

}  // namespace game

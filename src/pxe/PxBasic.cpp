/*
 * Keeps the base object's state: construction hands out its number, and destroy, kill and revive
 * change flags only through the virtual setters, so a subclass overriding a setter sees those
 * calls too. An object without its own camera list reads the shared default one.
 */
#include "pxe/PxBasic.h"

#include "pxe/PxCamera.h"

namespace pxe {

int32_t PxBasic::idEnumerator = 0;

KIT_BIND(PxBasic, kit::Object, "pxe.PxBasic") {
  b.field("ID", &PxBasic::ID);
  b.field("pxeType", &PxBasic::pxeType);
  b.property("active", &PxBasic::active, &PxBasic::set_active);
  b.property("visible", &PxBasic::visible, &PxBasic::set_visible);
  b.property("alive", &PxBasic::alive, &PxBasic::set_alive);
  b.property("exists", &PxBasic::exists, &PxBasic::set_exists);
  b.method("destroy", &PxBasic::destroy);
  b.method("kill", &PxBasic::kill);
  b.method("revive", &PxBasic::revive);
  b.method("update", &PxBasic::update);
  b.method("draw", &PxBasic::draw);
}

PxBasic::PxBasic() : ID(idEnumerator++) {}

// The base version leaves alive as it was, and get_cameras gives the default list from here on.
void PxBasic::destroy() {
  set_exists(false);
  _cameras = nullptr;
}

void PxBasic::kill() {
  set_alive(false);
  set_exists(false);
}

void PxBasic::revive() {
  set_alive(true);
  set_exists(true);
}

bool PxBasic::set_visible(bool value) { return visible_ = value; }
bool PxBasic::set_active(bool value) { return active_ = value; }
bool PxBasic::set_exists(bool value) { return exists_ = value; }
bool PxBasic::set_alive(bool value) { return alive_ = value; }

PxCameraListPtr PxBasic::set_cameras(PxCameraListPtr value) {
  _cameras = std::move(value);
  return _cameras;
}

PxCameraListPtr PxBasic::get_cameras() const { return _cameras ? _cameras : PxCamera::_defaultCameras; }

}  // namespace pxe

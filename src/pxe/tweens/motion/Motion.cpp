/*
 * Carries an object along with a tween: update advances the tween, then copies x and y to the
 * object, which setObject made immovable until onEnd puts its flag back.
 */
#include "pxe/tweens/motion/Motion.h"

#include "pxe/PxObject.h"

namespace pxe {

Motion::Motion(TweenOptions options, std::shared_ptr<PxTweenManager> manager)
    : PxTween(std::move(options), std::move(manager)) {}

Motion& Motion::setObject(std::shared_ptr<PxObject> object) {
  _object = std::move(object);
  if (_object) {
    _wasObjectImmovable = _object->immovable();
    _object->set_immovable(true);
  }
  return *this;
}

void Motion::postUpdate() {
  if (_object) _object->setPosition(x, y);
}

void Motion::destroy() {
  PxTween::destroy();
  _object = nullptr;
}

// The object gets the x and y already stored; LinearMotion computes the new ones only after this
// returns.
void Motion::update(double elapsed) {
  PxTween::update(elapsed);
  postUpdate();
}

void Motion::onEnd() {
  if (_object) _object->set_immovable(_wasObjectImmovable);
  PxTween::onEnd();
}

bool Motion::isTweenOf(const kit::Object* object, std::optional<std::string_view> field) const {
  return object && object == static_cast<const kit::Object*>(_object.get()) &&
         (!field || *field == "x" || *field == "y");
}

}  // namespace pxe

/*
 * Drives numeric fields of an object, or of objects nested in it, through property access by name.
 * Set-up resolves each path to its owner and last field; the start values are read later, on the
 * first update after the delay has passed, so changes made to the fields during the delay count.
 * Each later update writes start plus range times scale.
 */
#include "pxe/tweens/misc/VarTween.h"

#include <cmath>
#include <limits>

#include "platform/core/Object.h"

namespace pxe {

VarTween::VarTween(TweenOptions options, std::shared_ptr<PxTweenManager> manager)
    : PxTween(std::move(options), std::move(manager)) {}

VarTween& VarTween::tween(std::shared_ptr<kit::Object> object, PxTweenValues properties, double newDuration) {
  _object = std::move(object);
  _properties = std::move(properties);
  _propertyInfos.clear();
  duration = newDuration;
  start();
  initializeVars();
  return *this;
}

void VarTween::initializeVars() {
  if (!_properties || !_properties->isRecord())
    throw PxTweenError("Unsupported properties container - use an object containing key/value pairs.");
  for (const auto& [path, target] : _properties->entries()) {
    // Each path is walked from the root object again: "scale.x" ends with the scale object as
    // owner and "x" as field. That owner is kept, so replacing the member later does not redirect
    // the tween.
    std::shared_ptr<kit::Object> owner = _object;
    size_t start = 0;
    for (size_t dot; (dot = path.find('.', start)) != std::string::npos; start = dot + 1) {
      std::string piece = path.substr(start, dot - start);
      kit::Value member = owner ? owner->getProperty(piece) : kit::Value();
      if (!member.isObject())
        throw PxTweenError("The object does not have the property \"" + piece + "\" in \"" + path + "\"");
      owner = member.asObject();
    }
    // NaN marks a start value not read yet, and the range holds the plain target until then.
    _propertyInfos.push_back({owner, path.substr(start), std::numeric_limits<double>::quiet_NaN(), target});
  }
}

void VarTween::setStartValues() {
  for (VarTweenProperty& info : _propertyInfos) {
    kit::Value value = info.object ? info.object->getProperty(info.field) : kit::Value();
    if (!info.object || !info.object->hasProperty(info.field) || value.isNull())
      throw PxTweenError("The object does not have the property \"" + info.field + "\"");
    // NaN is refused because it would look like a start value still to be read.
    if (!value.isNumber() || std::isnan(value.asFloat()))
      throw PxTweenError("The property \"" + info.field + "\" is not numeric.");
    info.startValue = value.asFloat();
    // Turns the target into a distance: target 100 from start 40 leaves 60. This must happen once
    // per set-up, or the start would be subtracted again.
    info.range -= info.startValue;
  }
}

void VarTween::update(double elapsed) {
  double delay = executions > 0 ? loopDelay() : startDelay();
  // The time counted so far (this update not yet added) decides: an update
  // that crosses the delay reads and writes nothing.
  if (delay > _secondsSinceStart) {
    PxTween::update(elapsed);
    return;
  }
  // Checking the first entry is enough, as all are read together. Later runs reuse these start
  // values.
  if (!_propertyInfos.empty() && std::isnan(_propertyInfos.front().startValue)) {
    try {
      setStartValues();
    } catch (const PxTweenError&) {
      // The tween cannot run; it leaves its manager so that the error is
      // raised once, not again on every later frame.
      if (auto m = manager.lock()) m->remove(this, true);
      throw;
    }
  }
  PxTween::update(elapsed);
  // A callback in the base update may have cancelled the tween. A run that has just ended is still
  // active here, so its exact end value is written.
  if (!active()) return;
  for (const VarTweenProperty& info : _propertyInfos)
    info.object->setProperty(info.field, kit::Value(info.startValue + info.range * scale));
}

void VarTween::destroy() {
  PxTween::destroy();
  _object = nullptr;
  _properties.reset();
  _propertyInfos.clear();
}

bool VarTween::isTweenOf(const kit::Object* object, std::optional<std::string_view> field) const {
  if (object == _object.get() && !field) return true;
  // Nested owners match too: a tween of "scale.x" answers for the scale object with "x", but not
  // for the root object with "x".
  for (const VarTweenProperty& info : _propertyInfos)
    if (info.object.get() == object && (!field || *field == info.field)) return true;
  return false;
}

}  // namespace pxe

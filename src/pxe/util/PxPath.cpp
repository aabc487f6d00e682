/*
 * Steers an object from node to node by setting its velocity on each update, so the object's own
 * motion step does the moving. An update measures the distance to the current node, advances when
 * this step would reach it, and then aims at whichever node is current. The object is held weakly
 * and looked up again wherever it is needed. While the path runs the object is immovable, and its
 * earlier setting returns when the path ends.
 */
#include "pxe/util/PxPath.h"

#include <cmath>

#include "pxe/PxObject.h"
#include "pxe/math/PxPoint.h"
#include "pxe/util/PxDestroyUtil.h"

namespace pxe {

PxPath::PxPath(std::vector<std::shared_ptr<PxPoint>> nodes) : _nodes(std::move(nodes)), _point(PxPoint::get()) {}

PxPath& PxPath::start(const std::shared_ptr<PxObject>& object, double newSpeed, int32_t mode, bool autoRotate) {
  _object = object;
  speed = std::fabs(newSpeed);
  _mode = mode;
  _autoRotate = autoRotate;
  // Ping-pong is not among these modes, so it starts at the first node going forward.
  bool fromEnd = (mode & (MODE_BACKWARD | MODE_LOOP_BACKWARD)) != 0;
  nodeIndex = fromEnd && !_nodes.empty() ? static_cast<int32_t>(_nodes.size()) - 1 : 0;
  _inc = fromEnd ? -1 : 1;
  finished = false;
  _firstUpdate = true;
  active = true;
  // A path that no shared_ptr owns cannot hand out shared_from_this, so it is not installed and
  // its owner has to call update.
  if (object && !weak_from_this().expired()) object->path = shared_from_this();
  return *this;
}

std::shared_ptr<PxPoint> PxPath::nodeAt(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= _nodes.size()) return nullptr;
  return _nodes[static_cast<size_t>(index)];
}

void PxPath::updatePathPoint(const PxObject& object) {
  _point->set(object.x(), object.y());
  if (autoCenter) _point->set(_point->x() + object.width() * 0.5, _point->y() + object.height() * 0.5);
}

void PxPath::update(double elapsed) {
  std::shared_ptr<PxObject> object = _object.lock();
  // A destroyed object has no velocity left to steer.
  if (!object || !object->velocity) return;
  // The object's own setting is saved here rather than in start, so a path that never updates
  // leaves it untouched.
  if (_firstUpdate) {
    _wasObjectImmovable = object->immovable();
    object->set_immovable(true);
    _firstUpdate = false;
  }
  std::shared_ptr<PxPoint> node = nodeAt(nodeIndex);
  if (!node) {
    // No nodes, or an index outside them: nothing to steer toward.
    onEnd();
    return;
  }
  updatePathPoint(*object);

  bool horizontalOnly = (_mode & MODE_HORIZONTAL_ONLY) != 0;
  bool verticalOnly = (_mode & MODE_VERTICAL_ONLY) != 0;
  double dx = node->x() - _point->x();
  double dy = node->y() - _point->y();
  double distance = horizontalOnly ? std::fabs(dx) : verticalOnly ? std::fabs(dy) : std::sqrt(dx * dx + dy * dy);
  // The test is against this step's travel: at speed 120 and 1/60 s, a node less than 2 units away
  // is snapped to instead of overshot.
  if (distance < speed * elapsed) node = advancePath(true);

  // Advancing may have run onComplete, which can destroy the path or release the object. Looking
  // it up again also guards _point, which is null after destroy.
  object = _object.lock();
  if (!object || !object->velocity || speed == 0) return;
  if (node) {
    // The snap may have moved the object, so the position measured above is out of date.
    updatePathPoint(*object);
    if (std::fabs(_point->x() - node->x()) < 0.0000001 && std::fabs(_point->y() - node->y()) < 0.0000001)
      object->velocity->set(0, 0);
    else
      calculateVelocity(node, horizontalOnly, verticalOnly);
  }
  if (_autoRotate) {
    object->angularVelocity = 0;
    object->angularAcceleration = 0;
    object->set_angle(angle);
  }
  // Reaching a final end sets finished, and cancel then clears the velocity just computed. A
  // callback that called start again has reset the flag, so the new run goes on.
  if (finished) cancel();
}

std::shared_ptr<PxPoint> PxPath::advancePath(bool snap) {
  std::shared_ptr<PxObject> object = _object.lock();
  if (snap && object) {
    if (std::shared_ptr<PxPoint> node = nodeAt(nodeIndex)) {
      if ((_mode & MODE_VERTICAL_ONLY) == 0)
        object->set_x(node->x() - (autoCenter ? object->width() * 0.5 : 0));
      if ((_mode & MODE_HORIZONTAL_ONLY) == 0)
        object->set_y(node->y() - (autoCenter ? object->height() * 0.5 : 0));
    }
  }

  // The first matching mode bit decides, so MODE_BACKWARD wins over any loop bit set with it.
  nodeIndex += _inc;
  const int32_t n = static_cast<int32_t>(_nodes.size());
  bool reachedEnd = false;
  if (_mode & MODE_BACKWARD) {
    if (nodeIndex < 0) {
      nodeIndex = 0;
      onEnd();
      reachedEnd = true;
    }
  } else if (_mode & MODE_LOOP_FORWARD) {
    if (nodeIndex >= n) {
      nodeIndex = 0;
      reachedEnd = true;
    }
  } else if (_mode & MODE_LOOP_BACKWARD) {
    if (nodeIndex < 0) {
      nodeIndex = n - 1 < 0 ? 0 : n - 1;
      reachedEnd = true;
    }
  } else if (_mode & MODE_PING_PONG) {
    if (_inc > 0 && nodeIndex >= n) {
      // The end node was just visited, so the way back begins one before it: with 3 nodes, index 3
      // becomes 1. A single node stays at 0.
      nodeIndex = n - 2 < 0 ? 0 : n - 2;
      _inc = -_inc;
      reachedEnd = true;
    } else if (_inc < 0 && nodeIndex < 0) {
      nodeIndex = n <= 1 ? (n - 1 < 0 ? 0 : n - 1) : 1;
      _inc = -_inc;
      reachedEnd = true;
    }
  } else if (nodeIndex >= n) {
    nodeIndex = n - 1;
    onEnd();
    reachedEnd = true;
  }
  // Runs after the index and any finishing are settled, so the callback may call start. Looping
  // and ping-pong modes come here at every end without finishing.
  if (reachedEnd) onComplete(*this);
  return nodeAt(nodeIndex);
}

void PxPath::calculateVelocity(const std::shared_ptr<PxPoint>& node, bool xOnly, bool yOnly) {
  std::shared_ptr<PxObject> object = _object.lock();
  if (!object || !object->velocity) return;
  PxPoint& velocity = *object->velocity;
  // With xOnly the vertical velocity is left as it is; on a path merely level with its node it is
  // zeroed. The vertical branch mirrors this.
  if (xOnly || _point->y() == node->y()) {
    velocity.set_x(node->x() > _point->x() ? speed : -speed);
    angle = velocity.x() < 0 ? -90 : 90;
    if (!xOnly) velocity.set_y(0);
  } else if (yOnly || _point->x() == node->x()) {
    velocity.set_y(node->y() > _point->y() ? speed : -speed);
    angle = velocity.y() < 0 ? 0 : 180;
    if (!yOnly) velocity.set_x(0);
  } else {
    angle = _point->angleBetween(node);
    // Heading 0 is up, so a vector of length speed pointing up is turned by the heading, which
    // keeps diagonal speed equal to straight speed.
    velocity.set(0, -speed);
    velocity.rotate(nullptr, angle);
  }
}

void PxPath::onEnd() {
  finished = true;
  active = false;
  // Empty before the first update and after the first restore, so calling this twice, as a
  // finishing update does, restores only once.
  if (_wasObjectImmovable) {
    if (std::shared_ptr<PxObject> object = _object.lock()) object->set_immovable(*_wasObjectImmovable);
  }
  _wasObjectImmovable.reset();
}

PxPath& PxPath::cancel() {
  onEnd();
  std::shared_ptr<PxObject> object = _object.lock();
  if (object && object->velocity) object->velocity->set(0, 0);
  return *this;
}

void PxPath::destroy() {
  // These are the very points the constructor was given, so other holders must not go on using
  // them.
  PxDestroyUtil::putArray(_nodes);
  _point = PxDestroyUtil::put(_point);
  _object.reset();
  onComplete = nullptr;
}

}  // namespace pxe

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "pxe/util/IPxDestroyable.h"
#include "pxe/util/PxCallback.h"

namespace pxe {

class PxObject;
class PxPoint;
class PxPath;
using PxPathCallback = PxCallback<PxPath&>;

// Moves an object along nodes at a constant speed: it steers the object's
// velocity toward the current node, snaps the object onto each node it
// reaches and turns to the next. The object updates its path itself (before
// its motion step) while the path is active.
//
//   auto path = std::make_shared<PxPath>(nodes);
//   path->start(sprite, 120, PxPath::MODE_PING_PONG);
class PxPath : public std::enable_shared_from_this<PxPath>, public IPxDestroyable {
 public:
  static constexpr int32_t MODE_FORWARD = 0x000000;
  static constexpr int32_t MODE_BACKWARD = 0x000001;
  static constexpr int32_t MODE_LOOP_FORWARD = 0x000010;
  static constexpr int32_t MODE_LOOP_BACKWARD = 0x000100;
  static constexpr int32_t MODE_PING_PONG = 0x001000;
  static constexpr int32_t MODE_HORIZONTAL_ONLY = 0x010000;
  static constexpr int32_t MODE_VERTICAL_ONLY = 0x100000;

  // Takes a copy of the node list (the points themselves are shared).
  explicit PxPath(std::vector<std::shared_ptr<PxPoint>> nodes = {});
  ~PxPath() override = default;

  double speed = 0;
  // Heading toward the current node in degrees: 0 up, clockwise.
  double angle = 0;
  // Nodes are targets for the object's centre rather than its top-left corner.
  bool autoCenter = true;
  bool active = false;
  // Called whenever an end of the path is reached.
  PxPathCallback onComplete;
  int32_t nodeIndex = 0;
  bool finished = false;

  // Gives the path its object and sets it going from the end the mode starts
  // at (the last node for the backward modes). The object is not owned; the
  // path is installed as the object's path when it is held by a shared_ptr.
  PxPath& start(const std::shared_ptr<PxObject>& object, double speed = 100, int32_t mode = MODE_FORWARD,
                bool autoRotate = false);
  // One step (called by the object while active).
  void update(double elapsed);
  // Moves on to the next node and returns it (null past the ends).
  std::shared_ptr<PxPoint> advancePath(bool snap = true);
  void calculateVelocity(const std::shared_ptr<PxPoint>& node, bool xOnly, bool yOnly);
  // Stops at once and halts the object.
  PxPath& cancel();
  void onEnd();
  // Gives the nodes back to the point pool and forgets the object.
  void destroy() override;

  const std::vector<std::shared_ptr<PxPoint>>& nodes() const { return _nodes; }
  std::shared_ptr<PxObject> object() const { return _object.lock(); }
  int32_t mode() const { return _mode; }

 private:
  std::shared_ptr<PxPoint> nodeAt(int32_t index) const;
  // The object's position, or its centre with autoCenter, into _point.
  void updatePathPoint(const PxObject& object);

  std::vector<std::shared_ptr<PxPoint>> _nodes;
  int32_t _mode = MODE_FORWARD;
  int32_t _inc = 1;
  bool _autoRotate = false;
  std::optional<bool> _wasObjectImmovable;
  bool _firstUpdate = false;
  std::weak_ptr<PxObject> _object;
  std::shared_ptr<PxPoint> _point;
};

}  // namespace pxe

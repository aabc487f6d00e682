#pragma once

#include <memory>

#include "platform/geom/Geom.h"
#include "pxe/math/PxPoint.h"

namespace pxe {

class PxBasic;
class PxCamera;

// A pointer position (the mouse, a touch) in three spaces: the game stage
// (`_globalScreenX/Y`, game pixels, written by the subclass), the default
// camera's view (`screenX/Y`) and the world under that camera (`x`, `y`).
class PxPointer {
 public:
  virtual ~PxPointer() = default;

  int x = 0, y = 0;
  int screenX = 0, screenY = 0;
  int _globalScreenX = 0, _globalScreenY = 0;

  // The position in `camera`'s view (default PxG::camera), written into
  // `point` (default: a new pooled point) and returned.
  std::shared_ptr<PxPoint> getScreenPosition(std::shared_ptr<PxCamera> camera = nullptr,
                                             std::shared_ptr<PxPoint> point = nullptr) const;
  // The world position seen through `camera`: its screen position plus scroll.
  std::shared_ptr<PxPoint> getWorldPosition(std::shared_ptr<PxCamera> camera = nullptr,
                                            std::shared_ptr<PxPoint> point = nullptr) const;
  std::shared_ptr<PxPoint> getPosition(std::shared_ptr<PxPoint> point = nullptr) const;
  // Whether the pointer lies over an object, or over any existing member of
  // a group (nested groups included), on `camera`.
  bool overlaps(PxBasic* objectOrGroup, std::shared_ptr<PxCamera> camera = nullptr) const;
  // Recomputes screenX/Y and x/y on the default camera.
  void updatePositions();

  // A stage position in the game object's own pixels (before the scale mode).
  static kit::Point stageToGame(double stageX, double stageY);
  // Game-object pixels to game pixels: divided by the scale mode's scale and
  // cut toward zero.
  static int toGamePixels(double value, double scale);

 protected:
  // Shared scratch of the overlap test (the frame loop's thread only).
  static const std::shared_ptr<PxPoint>& cachedPoint();

 private:
  // Without a camera (or with zoom 0) the view is the stage itself.
  kit::Point screenOn(const PxCamera* camera) const;
  kit::Point worldOn(const PxCamera* camera) const;
};

}  // namespace pxe

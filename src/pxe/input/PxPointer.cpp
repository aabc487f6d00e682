/*
 * Turns the stage pixels that a subclass leaves in _globalScreenX/Y into camera-view and world
 * coordinates. A position goes through screenOn, which undoes the camera's offset and zoom, and
 * then worldOn, which adds the scroll. The camera getters hand out these results with their
 * fractions, while updatePositions stores them cut to int. The overlap test and getPosition read
 * the stored x and y, so updatePositions has to run first after the pointer or the camera moves.
 */
#include "pxe/input/PxPointer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/PxObject.h"
#include "pxe/group/PxGroup.h"

namespace pxe {

namespace {
// Cut toward zero, kept inside the int range (a zero scale or zoom gives
// infinities, which must not reach the conversion).
int truncated(double value) {
  // std::clamp passes NaN through, and converting NaN to int is undefined, so 0 / 0 is answered
  // here with 0.
  if (std::isnan(value)) return 0;
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  return static_cast<int>(std::trunc(std::clamp(value, lo, hi)));
}
}  // namespace

const std::shared_ptr<PxPoint>& PxPointer::cachedPoint() {
  static const std::shared_ptr<PxPoint> point = std::make_shared<PxPoint>();
  return point;
}

kit::Point PxPointer::stageToGame(double stageX, double stageY) {
  if (!PxG::game) return {stageX, stageY};
  kit::Matrix m = PxG::game->concatenatedMatrix();
  // A matrix without an inverse (a zero scale) leaves the stage position unchanged, as does having
  // no game.
  if (!m.invert()) return {stageX, stageY};
  return m.transformPoint(stageX, stageY);
}

int PxPointer::toGamePixels(double value, double scale) { return truncated(value / scale); }

kit::Point PxPointer::screenOn(const PxCamera* camera) const {
  if (!camera || camera->zoom() == 0) return {double(_globalScreenX), double(_globalScreenY)};
  // The view zooms about its centre, so the centre stays where it is.
  double zoomGrowth = camera->zoom() - camera->initialZoom;
  // With width 640, camera x 0, initialZoom 1 and zoom 2, stage x 320 gives (320 + 320) / 2 = 320,
  // and stage x 0 gives 160, the left edge of what is visible.
  return {(zoomGrowth * (camera->width() * 0.5) + (_globalScreenX - camera->x())) / camera->zoom(),
          (zoomGrowth * (camera->height() * 0.5) + (_globalScreenY - camera->y())) / camera->zoom()};
}

kit::Point PxPointer::worldOn(const PxCamera* camera) const {
  kit::Point p = screenOn(camera);
  if (camera && camera->scroll) {
    p.x += camera->scroll->x();
    p.y += camera->scroll->y();
  }
  return p;
}

namespace {
// Each coordinate goes through its setter, so a callback point sees both changes.
std::shared_ptr<PxPoint> store(kit::Point p, std::shared_ptr<PxPoint> point) {
  if (!point) point = PxPoint::get();
  point->set_x(p.x);
  point->set_y(p.y);
  return point;
}
}  // namespace

std::shared_ptr<PxPoint> PxPointer::getScreenPosition(std::shared_ptr<PxCamera> camera,
                                                      std::shared_ptr<PxPoint> point) const {
  return store(screenOn(camera ? camera.get() : PxG::camera.get()), std::move(point));
}

std::shared_ptr<PxPoint> PxPointer::getWorldPosition(std::shared_ptr<PxCamera> camera,
                                                     std::shared_ptr<PxPoint> point) const {
  return store(worldOn(camera ? camera.get() : PxG::camera.get()), std::move(point));
}

std::shared_ptr<PxPoint> PxPointer::getPosition(std::shared_ptr<PxPoint> point) const {
  if (!point) point = PxPoint::get();
  point->set(x, y);
  return point;
}

bool PxPointer::overlaps(PxBasic* objectOrGroup, std::shared_ptr<PxCamera> camera) const {
  if (!objectOrGroup) return false;
  if (PxGroup* group = PxGroup::resolveGroup(objectOrGroup)) {
    bool result = false;
    group->forEachExistsBasic([&](const std::shared_ptr<PxBasic>& member) {
      // A nested group comes back through this method; the walk goes on after a hit, which can
      // only turn the result true.
      if (overlaps(member.get(), camera)) result = true;
    });
    return result;
  }
  auto* object = dynamic_cast<PxObject*>(objectOrGroup);
  if (!object) return false;
  const auto& point = cachedPoint();
  point->set(x, y);
  return object->overlapsPoint(point, true, camera);
}

void PxPointer::updatePositions() {
  kit::Point screen = screenOn(PxG::camera.get());
  screenX = truncated(screen.x);
  screenY = truncated(screen.y);
  // Starts again from the uncut screen value: screen 10.6 with scroll 0.6 gives x 11, where adding
  // to the stored 10 would give 10.
  kit::Point world = worldOn(PxG::camera.get());
  x = truncated(world.x);
  y = truncated(world.y);
}

}  // namespace pxe

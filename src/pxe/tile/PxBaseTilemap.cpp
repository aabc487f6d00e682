/*
 * Gives tilemaps their overlap and point queries, while the tile lookup and the tile-by-tile test
 * are left to subclasses. An object or another tilemap is handed to overlapsWithCallback; a group
 * is opened and its members are sent back through tilemapOverlapsCallback, so nested groups are
 * walked too. Point queries turn the point into an index into _data, and the value found there
 * into an index into _tileObjects.
 */
#include "pxe/tile/PxBaseTilemap.h"

#include <stdexcept>

#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/group/PxGroup.h"

namespace pxe {

KIT_BIND(PxBaseTilemap, PxObject, "pxe.tile.PxBaseTilemap") {
  b.method("getTileIndexByCoords", [](PxBaseTilemap& t, const std::vector<kit::Value>& a) {
    return kit::Value(t.getTileIndexByCoords(a.empty() ? nullptr : a[0].as<PxPoint>()));
  });
  b.method("overlapsWithCallback", [](PxBaseTilemap& t, const std::vector<kit::Value>& a) {
    auto object = a.empty() ? nullptr : a[0].as<PxObject>();
    return kit::Value(t.overlapsWithCallback(object.get()));
  });
  b.method("tileAtPointAllowsCollisions", [](PxBaseTilemap& t, const std::vector<kit::Value>& a) {
    return kit::Value(t.tileAtPointAllowsCollisions(a.empty() ? nullptr : a[0].as<PxPoint>()));
  });
  b.method("tilemapOverlapsCallback", [](PxBaseTilemap& t, const std::vector<kit::Value>& a) {
    auto arg = [&](size_t i) -> const kit::Value& {
      static const kit::Value none;
      return i < a.size() ? a[i] : none;
    };
    auto object = arg(0).as<PxBasic>();
    return kit::Value(t.tilemapOverlapsCallback(object.get(), arg(1).asFloat(), arg(2).asFloat(), arg(3).asBool(),
                                                arg(4).as<PxCamera>()));
  });
}

PxBaseTilemap::PxBaseTilemap() : PxObject(0, 0, 0, 0) {
  pxeType = PXE_TILEMAP;
  set_immovable(true);
  set_moves(false);
}

void PxBaseTilemap::destroy() {
  _data = nullptr;
  PxObject::destroy();
}

// Must be overridden: tileAtPointAllowsCollisions and overlapsPoint depend on it and would throw
// as well.
int32_t PxBaseTilemap::getTileIndexByCoords(const std::shared_ptr<PxPoint>&) {
  throw std::logic_error("getTileIndexByCoords must be implemented");
}

bool PxBaseTilemap::overlapsWithCallback(PxObject*, TileCallback, bool, std::shared_ptr<PxPoint>) {
  throw std::logic_error("overlapsWithCallback must be implemented");
}

bool PxBaseTilemap::tileAtPointAllowsCollisions(const std::shared_ptr<PxPoint>& point) {
  int32_t index = getTileIndexByCoords(point);
  // An index below 0 or past the end collides with nothing: with 20 cells the last valid one is
  // 19. The tile value read from the cell is checked against _tileObjects in the same way, and an
  // empty slot there also means no collision.
  if (!_data || index < 0 || index >= static_cast<int32_t>(_data->size())) return false;
  int32_t tile = (*_data)[index];
  if (tile < 0 || tile >= static_cast<int32_t>(_tileObjects.size()) || !_tileObjects[tile]) return false;
  return _tileObjects[tile]->allowCollisions > PX_NONE;
}

namespace {
// Guards the static_casts to PxObject below: pxeType is what tells that a PxBasic is one, since no
// dynamic check is made.
bool asksTiles(const PxBasic& basic) { return basic.pxeType == PXE_OBJECT || basic.pxeType == PXE_TILEMAP; }
}  // namespace

// The two position arguments are ignored; they take the x and y that the group walk in overlaps
// passes for each member.
bool PxBaseTilemap::tilemapOverlapsCallback(PxBasic* objectOrGroup, double, double, bool inScreenSpace,
                                            const std::shared_ptr<PxCamera>& camera) {
  if (objectOrGroup && asksTiles(*objectOrGroup))
    return overlapsWithCallback(static_cast<PxObject*>(objectOrGroup));
  return overlaps(objectOrGroup, inScreenSpace, camera);
}

bool PxBaseTilemap::overlaps(PxBasic* objectOrGroup, bool inScreenSpace, std::shared_ptr<PxCamera> camera) {
  if (!objectOrGroup) return false;
  if (PxGroup* group = PxGroup::resolveGroup(objectOrGroup)) {
    return PxGroup::overlaps(
        [this](PxBasic& member, double x, double y, bool screen, const std::shared_ptr<PxCamera>& cam) {
          return tilemapOverlapsCallback(&member, x, y, screen, cam);
        },
        group, 0, 0, inScreenSpace, camera);
  }
  if (asksTiles(*objectOrGroup)) return overlapsWithCallback(static_cast<PxObject*>(objectOrGroup));
  // A plain basic object has no box to test; asking this method again for
  // it would only recurse for ever.
  return false;
}

bool PxBaseTilemap::overlapsPoint(const std::shared_ptr<PxPoint>& point, bool inScreenSpace,
                                  std::shared_ptr<PxCamera> camera) {
  if (!point) return false;
  std::shared_ptr<PxPoint> asked = point;
  if (inScreenSpace) {
    if (!camera) camera = PxG::camera;
    if (camera) point->subtractPoint(camera->scroll);
    // A temporary goes back to its pool now; the query reads a copy.
    if (point->isWeak()) {
      asked = PxPoint::get(point->x(), point->y());
      point->putWeak();
    }
  }
  bool allows = tileAtPointAllowsCollisions(asked);
  // Only the copy made above is returned to the pool here; a point that was not weak remains the
  // caller's to release.
  if (asked != point) asked->put();
  return allows;
}

}  // namespace pxe

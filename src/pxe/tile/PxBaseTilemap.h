#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "pxe/PxObject.h"

namespace pxe {

// The base of tilemaps: the object kind that overlap tests hand tilemaps to.
// No concrete tilemap exists; the tile queries a concrete one must supply
// fail here with std::logic_error ("... must be implemented"), so any
// overlap test between a positioned object and a bare tilemap fails loudly.
class PxBaseTilemap : public PxObject {
  KIT_CLASS(PxBaseTilemap)
  PxBaseTilemap();

  using TileCallback = std::function<bool(PxObject&, PxObject&)>;

  // The tile kinds of the map.
  std::vector<std::shared_ptr<PxObject>> _tileObjects;
  // The map's tile indices; null when there is no map.
  std::shared_ptr<std::vector<int32_t>> _data;

  void destroy() override;
  // A group goes member by member; a positioned object or tilemap asks the
  // tiles; anything else (a plain basic object) overlaps nothing.
  bool overlaps(PxBasic* objectOrGroup, bool inScreenSpace = false,
                std::shared_ptr<PxCamera> camera = nullptr) override;
  bool overlapsPoint(const std::shared_ptr<PxPoint>& point, bool inScreenSpace = false,
                     std::shared_ptr<PxCamera> camera = nullptr) override;

  // ---- what a concrete tilemap supplies ----------------------------------------------
  virtual int32_t getTileIndexByCoords(const std::shared_ptr<PxPoint>& point);
  virtual bool overlapsWithCallback(PxObject* object, TileCallback callback = nullptr,
                                    bool flipCallbackParams = false, std::shared_ptr<PxPoint> position = nullptr);
  bool tileAtPointAllowsCollisions(const std::shared_ptr<PxPoint>& point);
  // One member of a group in an overlap test; x and y play no part.
  bool tilemapOverlapsCallback(PxBasic* objectOrGroup, double x, double y, bool inScreenSpace,
                               const std::shared_ptr<PxCamera>& camera);
};

}  // namespace pxe

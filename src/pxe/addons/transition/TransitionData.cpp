/*
 * Fills in a transition record's missing direction and region, so both are non-null until destroy.
 */
#include "pxe/addons/transition/TransitionData.h"

#include "pxe/PxG.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"

namespace pxe {

TransitionData::TransitionData(std::string type, uint32_t color, double duration, std::shared_ptr<PxPoint> direction,
                               std::shared_ptr<TransitionTileData> tileData, std::shared_ptr<PxRect> region)
    : type(std::move(type)),
      tileData(std::move(tileData)),
      color(color),
      duration(duration),
      direction(direction ? std::move(direction) : std::make_shared<PxPoint>(0, 0)),
      region(region ? std::move(region) : std::make_shared<PxRect>(0, 0, PxG::width, PxG::height)) {}

// Clears the record for every holder, since they share one object; an effect still using it would
// find null direction and region.
void TransitionData::destroy() {
  tweenOptions.onComplete = nullptr;
  tweenOptions.ease = nullptr;
  tileData = nullptr;
  direction = nullptr;
  region = nullptr;
}

}  // namespace pxe

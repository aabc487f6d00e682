/*
 * Builds a grid of tile sprites in the constructor, each with a start delay worked out from its
 * row and column, then passes status changes on to all of them. After start, update polls the
 * tiles and, once none is still on its way, hands over to delayThenFinish, which leads to the
 * finish callback.
 */
#include "pxe/addons/transition/TransitionTiles.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "pxe/addons/transition/PxTransitionSprite.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"

namespace pxe {

KIT_BIND(TransitionTiles, TransitionEffect, "pxe.addons.transition.TransitionTiles") {}

TransitionTiles::TransitionTiles(std::shared_ptr<TransitionData> data) : TransitionEffect(std::move(data)) {
  _grpSprites = std::make_shared<PxTypedSpriteGroup<PxTransitionSprite>>();
  if (!_data->tileData) _data->tileData = std::make_shared<TransitionTileData>();
  const TransitionTileData& tile = *_data->tileData;
  int tileW = tile.width, tileH = tile.height;
  if (tileW <= 0 || tileH <= 0) {
    kit::logWarning("Tile transition with tiles of " + std::to_string(tileW) + " x " + std::to_string(tileH) +
                    " pixels; using 32 x 32");
    tileW = tileH = 32;
  }
  const PxRect& region = *_data->region;
  const double dirX = _data->direction ? _data->direction->x() : 0;
  const double dirY = _data->direction ? _data->direction->y() : 0;
  const int nx = int(std::ceil(region.width / tileW));
  const int ny = int(std::ceil(region.height / tileH));
  // The longer side of the grid sets the step. A 640 x 480 region with 32 pixel tiles gives 20 x
  // 15; a duration of 1 then makes a step 0.05, and with direction (1, 0) the last column starts
  // at 19 x 0.05 = 0.95. Without a direction all delays are 0.
  const double step = _data->duration / std::max(nx, ny);
  const double stepX = step * std::fabs(dirX);
  const double stepY = step * std::fabs(dirY);
  int x0 = int(region.x), dx = tileW;
  if (dirX < 0) {
    dx = -tileW;
    // Column 0 has the shortest delay, so it goes to the right edge and the sweep runs leftwards.
    x0 = int(region.x) + int(region.width - tileW);
  }
  int y0 = int(region.y), dy = tileH;
  if (dirY < 0) {
    dy = -tileH;
    y0 = int(region.y) + int(region.height - tileH);
  }
  const int frameRate = tile.frameRate.value_or(40);
  for (int r = 0; r < ny; ++r) {
    double delay = r * stepY;
    for (int c = 0; c < nx; ++c) {
      auto sprite = std::make_shared<PxTransitionSprite>(x0 + c * dx, y0 + r * dy, delay, tile.asset, tileW, tileH,
                                                         frameRate);
      sprite->set_color(_data->color);
      sprite->scrollFactor->set(0, 0);
      _grpSprites->add(sprite);
      delay += stepX;
    }
  }
  add(_grpSprites);
}

TransitionTiles::~TransitionTiles() = default;

void TransitionTiles::setStatus(EffectStatus status) {
  _grpSprites->group->forEach([status](const std::shared_ptr<PxTransitionSprite>& tile) { tile->setStatus(status); });
}

void TransitionTiles::start(EffectStatus status) {
  TransitionEffect::start(status);
  _grpSprites->group->forEach([status](const std::shared_ptr<PxTransitionSprite>& tile) { tile->start(status); });
}

void TransitionTiles::update(double elapsed) {
  TransitionEffect::update(elapsed);
  if (!_started || !_grpSprites || !_grpSprites->members()) return;
  for (const auto& tile : *_grpSprites->members())
    if (tile && tile->status != _endStatus && tile->status != EffectStatus::UNSET) return;
  // Cleared so that later updates cannot start a second finish timer.
  _started = false;
  delayThenFinish();
}

void TransitionTiles::destroy() {
  TransitionEffect::destroy();
  _grpSprites = nullptr;
}

}  // namespace pxe

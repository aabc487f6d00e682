#pragma once

#include <memory>

#include "pxe/addons/transition/TransitionEffect.h"

namespace pxe {

class PxTransitionSprite;

// Covers the region with a grid of tiles that start one after another along
// the data's direction, so the cover sweeps across the screen. Done when
// every tile has settled on the end status.
class TransitionTiles : public TransitionEffect {
  KIT_CLASS(TransitionTiles)
  explicit TransitionTiles(std::shared_ptr<TransitionData> data);
  ~TransitionTiles() override;

  std::shared_ptr<PxTypedSpriteGroup<PxTransitionSprite>> _grpSprites;

  void update(double elapsed) override;
  void start(EffectStatus status) override;
  void setStatus(EffectStatus status) override;
  void destroy() override;
};

}  // namespace pxe

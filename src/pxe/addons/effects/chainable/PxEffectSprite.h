#pragma once

#include <memory>
#include <vector>

#include "pxe/PxSprite.h"
#include "pxe/addons/effects/chainable/IPxEffect.h"

namespace pxe {

// Shows another sprite through a chain of bitmap effects: each draw copies
// the target's current frame picture, passes it through every active effect
// in order and shows the result, moved by the offsets the effects report.
class PxEffectSprite : public PxSprite {
  KIT_CLASS(PxEffectSprite)
  explicit PxEffectSprite(std::shared_ptr<PxSprite> target = nullptr,
                          std::vector<std::shared_ptr<IPxEffect>> effects = {});
  ~PxEffectSprite() override;

  bool effectsEnabled = true;
  std::shared_ptr<PxSprite> target;
  // Advance the target's animation from this sprite's update.
  bool updateTargetAnimation = true;
  std::vector<std::shared_ptr<IPxEffect>> effects;
  // The sum of the active effects' offsets in the last draw.
  std::shared_ptr<PxPoint> _effectOffset;

  void update(double elapsed) override;
  void draw() override;
  std::shared_ptr<PxPoint> getScreenPosition(std::shared_ptr<PxPoint> point = nullptr,
                                             const std::shared_ptr<PxCamera>& camera = nullptr) override;
  void destroy() override;
};

}  // namespace pxe

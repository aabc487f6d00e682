#pragma once

#include "pxe/PxSprite.h"
#include "pxe/addons/transition/TransitionData.h"

namespace pxe {

// One tile of a tile transition: after its delay it plays the animation of
// its pending status ("in": the shape grows to fill the square, "out": it
// shrinks away) and then settles on FULL or EMPTY.
class PxTransitionSprite : public PxSprite {
  KIT_CLASS(PxTransitionSprite)
  // Without a graphic the tile shows the built-in diamond at 32 x 32.
  explicit PxTransitionSprite(double x = 0, double y = 0, double delay = 0, const PxGraphicAsset& graphic = {},
                              int graphicWidth = 32, int graphicHeight = 32, int frameRate = 40);
  ~PxTransitionSprite() override;

  double _delay = 0;
  double _count = 0;
  bool _starting = true;
  bool _finished = false;
  EffectStatus status = EffectStatus::IN;
  EffectStatus _newStatus = EffectStatus::UNSET;

  void update(double elapsed) override;
  // Waits the delay again, then takes `status`.
  void start(EffectStatus status);
  void setStatus(EffectStatus status);
  void onTime();
  void onFinishAnim(const std::string& name);
};

}  // namespace pxe

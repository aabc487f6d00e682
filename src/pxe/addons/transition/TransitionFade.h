#pragma once

#include <memory>
#include <string>

#include "pxe/addons/transition/TransitionEffect.h"

namespace kit {
class BitmapData;
}

namespace pxe {

class PxRect;
class PxSprite;
class PxTween;

// A fade or a wipe of one sheet in the transition colour. Without a
// direction the sheet covers the region and fades its alpha; with one axis
// set it is a sheet twice the region's size, half solid and half a soft
// gradient edge, that slides across; with both set it is a diagonal sheet
// moved on both axes. A tween over the data's duration drives it.
class TransitionFade : public TransitionEffect {
  KIT_CLASS(TransitionFade)
  explicit TransitionFade(std::shared_ptr<TransitionData> data);
  ~TransitionFade() override;

  std::shared_ptr<PxSprite> back;
  // The tweened properties ("alpha", "x" or "y"; the second is "y" for a
  // diagonal sheet, else empty) and their start and end values.
  std::string tweenStr;
  std::string tweenStr2;
  double tweenValStart = 0;
  double tweenValStart2 = 0;
  double tweenValEnd = 0;
  double tweenValEnd2 = 0;

  void start(EffectStatus status) override;
  void destroy() override;

  std::shared_ptr<PxSprite> makeSprite(double dirX, double dirY, const PxRect& region);
  // The diagonal sheet: 3 x 3 game areas of the colour whose bottom-right
  // 2 x 2 areas fade out along the anti-diagonal.
  std::shared_ptr<kit::BitmapData> getGradient();
  void setTweenValues(EffectStatus status, double dirX, double dirY);
  void finishTween(PxTween& tween);
};

}  // namespace pxe

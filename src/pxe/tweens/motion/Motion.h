#pragma once

#include <memory>

#include "pxe/tweens/PxTween.h"

namespace pxe {

// A tween that moves an object by setting its position on every update. The
// object is immovable while it is moved and gets its old flag back when the
// motion ends (not when a state switch drops the motion).
class Motion : public PxTween {
 public:
  explicit Motion(TweenOptions options = {}, std::shared_ptr<PxTweenManager> manager = nullptr);

  // The position the motion computed.
  double x = 0;
  double y = 0;

  Motion& setObject(std::shared_ptr<PxObject> object);
  // Puts the object on (x, y).
  void postUpdate();

  void destroy() override;
  void update(double elapsed) override;
  void onEnd() override;
  // Drives the object itself and its "x" and "y".
  bool isTweenOf(const kit::Object* object, std::optional<std::string_view> field = std::nullopt) const override;

 protected:
  std::shared_ptr<PxObject> _object;
  bool _wasObjectImmovable = false;
};

}  // namespace pxe

// See the end of PxTween.h.
#include "pxe/tweens/motion/LinearMotion.h"

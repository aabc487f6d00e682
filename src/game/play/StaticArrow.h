#pragma once

#include <string>

#include "pxe/PxSprite.h"

namespace game {

// One receptor of a strum line: the fixed arrow that notes scroll towards
// and that lights up when its lane is pressed or hit. The play screen gives
// it its frames and animations; the receptor keeps every frame of every
// animation centred on the same point and turns by a script part and a local
// part, like the notes.
class StaticArrow : public pxe::PxSprite {
  KIT_CLASS(StaticArrow)
  explicit StaticArrow(double x = 0, double y = 0);

  // A script has set one of the receptor's properties; from then on update
  // ignores the local turn.
  bool modifiedByLua = false;
  // Degrees set or tweened by scripts.
  double modAngle = 0;
  // The receptor's own turn, degrees.
  double localAngle = 0;

  // Plays an animation and centres its frame at (54, 56) from the position.
  // Only the "dirCon..." animations keep the local turn.
  void playAnim(const std::string& animName, bool force = false);
  void update(double elapsed) override;
};

}  // namespace game

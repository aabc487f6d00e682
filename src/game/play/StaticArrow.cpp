/*
 * Keeps a receptor centred and turned while its animations change. playAnim sets the offset and
 * angle for the new frame, and update sets the angle again every frame, because scripts and the
 * key check can change its two parts in between.
 */
#include "game/play/StaticArrow.h"

#include "pxe/PxG.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/input/PxInputState.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/keyboard/PxKey.h"

namespace game {

KIT_BIND(StaticArrow, pxe::PxSprite, "game.play.StaticArrow") {
  b.field("modifiedByLua", &StaticArrow::modifiedByLua);
  b.field("modAngle", &StaticArrow::modAngle);
  b.field("localAngle", &StaticArrow::localAngle);
  b.method("playAnim", [](StaticArrow& s, const std::vector<kit::Value>& a) {
    s.playAnim(a.empty() ? std::string() : a[0].asString(), a.size() > 1 && a[1].asBool());
    return kit::Value();
  });
}

StaticArrow::StaticArrow(double x, double y) : pxe::PxSprite(x, y) { updateHitbox(); }

void StaticArrow::playAnim(const std::string& animName, bool force) {
  animation->play(animName, force);
  if (animName.rfind("dirCon", 0) != 0) localAngle = 0;
  // Has to come before the offset is set, since updateHitbox sets an offset of its own.
  updateHitbox();
  // Frames of any size are drawn centred on the same point.
  offset->set(frameWidth * 0.5, frameHeight * 0.5);
  // A frame of 160 by 150 gets the offset (80 - 54, 75 - 56), which is (26, 19).
  offset->set(offset->x() - 54, offset->y() - 56);
  set_angle(localAngle + modAngle);
}

void StaticArrow::update(double elapsed) {
  // Before the base update: a turn made below shows from the next frame.
  set_angle(modifiedByLua ? modAngle : modAngle + localAngle);
  pxe::PxSprite::update(elapsed);
  if (pxe::PxG::keys && pxe::PxG::keys->checkStatus(pxe::PxKey::THREE, pxe::PxInputState::JUST_PRESSED))
    localAngle += 10;
}

}  // namespace game

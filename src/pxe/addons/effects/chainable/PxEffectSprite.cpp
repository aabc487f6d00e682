/*
 * Copies the target's current frame picture into this sprite's own bitmap, runs the active effects
 * over that copy, then lets the base class draw it. The offsets summed in draw reach the screen
 * through getScreenPosition, so the chain has to run before the base draw. Without a target or a
 * frame picture, the bitmap and offset of the previous draw stay in use.
 */
#include "pxe/addons/effects/chainable/PxEffectSprite.h"

#include "platform/gfx/BitmapData.h"
#include "pxe/util/PxDestroyUtil.h"

namespace pxe {

KIT_BIND(PxEffectSprite, PxSprite, "pxe.addons.effects.chainable.PxEffectSprite") {
  b.field("effectsEnabled", &PxEffectSprite::effectsEnabled);
  b.field("target", &PxEffectSprite::target);
  b.field("updateTargetAnimation", &PxEffectSprite::updateTargetAnimation);
}

PxEffectSprite::PxEffectSprite(std::shared_ptr<PxSprite> target, std::vector<std::shared_ptr<IPxEffect>> effects)
    : PxSprite(0, 0), target(std::move(target)), effects(std::move(effects)), _effectOffset(PxPoint::get(0, 0)) {}

PxEffectSprite::~PxEffectSprite() = default;

void PxEffectSprite::update(double elapsed) {
  if (target && updateTargetAnimation && target->numFrames > 1) target->updateAnimation(elapsed);
  if (effectsEnabled)
    for (size_t i = 0; i < effects.size(); ++i)
      if (auto e = effects[i]; e && e->active) e->update(elapsed);
  PxSprite::update(elapsed);
}

void PxEffectSprite::draw() {
  if (target) {
    if (target->dirty) target->drawFrame();
    if (const auto& picture = target->framePixels) {
      auto own = pixels();
      if (own && own->width() == picture->width() && own->height() == picture->height()) {
        // Same size: the bitmap is reused, not cloned anew.
        own->fillRect(own->rect(), 0);
        // The bitmap still holds the last draw's effect output, which would show through
        // transparent parts had it not been cleared first.
        own->draw(*picture);
        dirty = true;
      } else {
        if (own) own->dispose();
        set_pixels(picture->clone());
      }
      _effectOffset->set(0, 0);
      if (effectsEnabled) {
        for (size_t i = 0; i < effects.size(); ++i) {
          auto e = effects[i];
          if (!e || !e->active) continue;
          auto result = e->apply(pixels());
          // The next effect reads pixels() again, so a replacement is installed at once; a null
          // result keeps the current bitmap.
          if (result && result != pixels()) set_pixels(result);
          if (e->offset) _effectOffset->addPoint(e->offset);
        }
        if (auto shown = pixels()) _flashRect = shown->rect();
      }
    }
  }
  PxSprite::draw();
}

std::shared_ptr<PxPoint> PxEffectSprite::getScreenPosition(std::shared_ptr<PxPoint> point,
                                                           const std::shared_ptr<PxCamera>& camera) {
  auto p = PxSprite::getScreenPosition(std::move(point), camera);
  if (_effectOffset) p->addPoint(_effectOffset);
  return p;
}

// The effects are destroyed with the sprite, while the target is only let go.
void PxEffectSprite::destroy() {
  PxDestroyUtil::destroyArray(effects);
  if (_effectOffset) _effectOffset->put();
  _effectOffset = nullptr;
  target = nullptr;
  PxSprite::destroy();
}

}  // namespace pxe

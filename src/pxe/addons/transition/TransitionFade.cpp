#include "pxe/addons/transition/TransitionFade.h"

#include <cmath>

#include "platform/gfx/BitmapData.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/addons/transition/TransitionGraphics.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/util/PxGradient.h"

namespace pxe {

KIT_BIND(TransitionFade, TransitionEffect, "pxe.addons.transition.TransitionFade") {
  b.field("back", &TransitionFade::back);
  b.field("tweenStr", &TransitionFade::tweenStr);
  b.field("tweenStr2", &TransitionFade::tweenStr2);
}

namespace {

int sign(double v) { return (v > 0) - (v < 0); }

// Copies a gradient of `length` pixels along one axis into the sheet's own
// pixels, starting at `at`.
void layGradient(PxSprite& sheet, uint32_t color, int width, int height, int rotation, const kit::Point& at) {
  auto pixels = sheet.pixels();
  if (!pixels) return;
  // The sheet's bitmap is the cache's shared one for its size and colour; a
  // graphic kept from an earlier fade (persistent graphics) still carries
  // that fade's gradient, so the whole sheet is made solid again first.
  pixels->fillRect(pixels->rect(), color);
  auto gradient = PxGradient::createGradientBitmapData(width, height, {color, 0x00000000}, 1, rotation);
  pixels->copyPixels(*gradient, gradient->rect(), at);
  gradient->dispose();
  sheet.set_pixels(pixels);
}

}  // namespace

TransitionFade::TransitionFade(std::shared_ptr<TransitionData> data) : TransitionEffect(std::move(data)) {
  const auto& dir = _data->direction;
  back = makeSprite(dir ? dir->x() : 0, dir ? dir->y() : 0, *_data->region);
  back->scrollFactor->set(0, 0);
  add(back);
}

TransitionFade::~TransitionFade() = default;

std::shared_ptr<PxSprite> TransitionFade::makeSprite(double dirX, double dirY, const PxRect& region) {
  auto sprite = std::make_shared<PxSprite>(region.x, region.y);
  const double w = region.width, h = region.height;
  const uint32_t color = _data->color;
  if (dirX == 0 && dirY == 0) {
    sprite->makeGraphic(int(w), int(h), color);
  } else if (dirX == 0) {
    sprite->makeGraphic(1, int(2 * h), color);
    layGradient(*sprite, color, 1, int(h), dirY > 0 ? 90 : 270, kit::Point{0, dirY > 0 ? h : 0});
    sprite->scale->set(w, 1);
    sprite->updateHitbox();
  } else if (dirY == 0) {
    sprite->makeGraphic(int(2 * w), 1, color);
    layGradient(*sprite, color, int(w), 1, dirX > 0 ? 0 : 180, kit::Point{dirX > 0 ? w : 0, 0});
    sprite->scale->set(1, h);
    sprite->updateHitbox();
  } else {
    sprite->loadGraphic(getGradient());
    if (dirX < 0) sprite->set_flipX(true);
    if (dirY < 0) sprite->set_flipY(true);
  }
  return sprite;
}

std::shared_ptr<kit::BitmapData> TransitionFade::getGradient() {
  const int W = PxG::width, H = PxG::height;
  auto picture = TransitionGraphics::diagonalGradient()->make();
  auto ramp = std::make_shared<kit::BitmapData>(W * 2, H * 2, true);
  kit::Matrix m;
  m.scale(2.0 * W / picture->width(), 2.0 * H / picture->height());
  ramp->draw(*picture, m, nullptr, kit::BlendMode::Normal, nullptr, true);
  auto result = std::make_shared<kit::BitmapData>(W * 3, H * 3, true, _data->color);
  result->copyChannel(*ramp, ramp->rect(), kit::Point{double(W), double(H)}, kit::BitmapChannel::Red,
                      kit::BitmapChannel::Alpha);
  picture->dispose();
  ramp->dispose();
  return result;
}

void TransitionFade::setTweenValues(EffectStatus status, double dirX, double dirY) {
  const bool in = status == EffectStatus::IN;
  const double width = back->width(), height = back->height();
  const bool diagonal = dirX != 0 && dirY != 0;
  // The share of the sheet left over the far edge when it starts from the
  // near side: half a straight sheet, two thirds of a diagonal one.
  const double lead = diagonal ? 2.0 / 3.0 : 0.5;
  // Start and end of the covering motion along one axis; revealing runs it backwards.
  auto along = [&](int s, double size, double gameSize, double& start, double& end) {
    double from = s > 0 ? -size : gameSize;
    double to = s > 0 ? 0 : -size * lead;
    start = in ? from : to;
    end = in ? to : from;
  };
  tweenStr2.clear();
  if (dirX == 0 && dirY == 0) {
    tweenStr = "alpha";
    tweenValStart = in ? 0 : 1;
    tweenValEnd = in ? 1 : 0;
  } else if (dirY == 0) {
    tweenStr = "x";
    along(sign(dirX), width, PxG::width, tweenValStart, tweenValEnd);
  } else if (dirX == 0) {
    tweenStr = "y";
    along(sign(dirY), height, PxG::height, tweenValStart, tweenValEnd);
  } else {
    tweenStr = "x";
    tweenStr2 = "y";
    along(sign(dirX), width, PxG::width, tweenValStart, tweenValEnd);
    along(sign(dirY), height, PxG::height, tweenValStart2, tweenValEnd2);
  }
}

void TransitionFade::start(EffectStatus status) {
  TransitionEffect::start(status);
  const auto& dir = _data->direction;
  setTweenValues(status, dir ? dir->x() : 0, dir ? dir->y() : 0);
  // The same by-name write the tween makes, so start and motion agree.
  back->setProperty(tweenStr, tweenValStart);
  if (!tweenStr2.empty()) back->setProperty(tweenStr2, tweenValStart2);
  std::vector<PxTweenValues::Entry> values{{tweenStr, tweenValEnd}};
  if (!tweenStr2.empty()) values.emplace_back(tweenStr2, tweenValEnd2);
  std::weak_ptr<TransitionFade> self = std::static_pointer_cast<TransitionFade>(shared_from_this());
  _data->tweenOptions.onComplete = [self](PxTween& tween) {
    if (auto fade = self.lock()) fade->finishTween(tween);
  };
  _data->tweenOptions = PxTween::resolveTweenOptions(_data->tweenOptions);
  PxTween::tween(back, PxTweenValues(std::move(values)), _data->duration, _data->tweenOptions);
}

void TransitionFade::finishTween(PxTween&) { delayThenFinish(); }

void TransitionFade::destroy() {
  TransitionEffect::destroy();
  back = nullptr;
}

}  // namespace pxe

/*
 * Keeps one bitmap in which the sprites of a group leave fading marks. Every delay-th draw fades
 * the whole bitmap by the colour multipliers and offsets, stamps the group's existing members over
 * it and hands it to the sprite as its pixels; the draws between show the same picture again.
 * Stamping is either a plain pixel copy or a transformed draw with the chosen blend mode.
 */
#include "pxe/addons/effects/PxTrailArea.h"

#include <numbers>

#include "platform/gfx/BitmapData.h"
#include "pxe/PxG.h"

namespace pxe {

KIT_BIND(PxTrailArea, PxSprite, "pxe.addons.effects.PxTrailArea") {
  b.field("delay", &PxTrailArea::delay);
  b.field("simpleRender", &PxTrailArea::simpleRender);
  b.field("alphaMultiplier", &PxTrailArea::alphaMultiplier);
  b.method("setSize", &PxTrailArea::setSize);
}

PxTrailArea::PxTrailArea(int x, int y, int width, int height, double alphaMult, int delay, bool simpleRender,
                         bool antialiasing, std::optional<kit::BlendMode> blendMode)
    : PxSprite(x, y), delay(delay), simpleRender(simpleRender), blendMode(blendMode), alphaMultiplier(alphaMult) {
  group = std::make_shared<PxTypedGroup<PxSprite>>();
  set_antialiasing(antialiasing);
  setSize(width, height);
  set_pixels(_areaPixels);
}

PxTrailArea::~PxTrailArea() = default;

void PxTrailArea::setSize(double width, double height) {
  if (width <= 0) width = PxG::width;
  if (height <= 0) height = PxG::height;
  // An unchanged size keeps the bitmap and the trail in it, while a new size starts from an empty
  // one. The check for the bitmap lets the first call through whatever the size.
  if (width == _width && height == _height && _areaPixels) return;
  _width = width;
  _height = height;
  _areaPixels = std::make_shared<kit::BitmapData>(int(width), int(height), true, 0);
}

double PxTrailArea::set_width(double value) {
  // Width and height go through setSize so that the bitmap matches them. The value returned can
  // differ from the one given, as 0 or less becomes the game's size.
  setSize(value, _height);
  return _width;
}

double PxTrailArea::set_height(double value) {
  setSize(_width, value);
  return _height;
}

void PxTrailArea::draw() {
  if (++_counter >= delay && _areaPixels) {
    _counter = 0;
    kit::ColorTransform fade;
    fade.redMultiplier = redMultiplier;
    fade.greenMultiplier = greenMultiplier;
    fade.blueMultiplier = blueMultiplier;
    fade.alphaMultiplier = alphaMultiplier;
    fade.redOffset = redOffset;
    fade.greenOffset = greenOffset;
    fade.blueOffset = blueOffset;
    fade.alphaOffset = alphaOffset;
    // Fading comes before stamping, so the newest marks keep full strength. With an
    // alphaMultiplier of 0.8, a mark of alpha 1 drops to 0.8 at the next pass and 0.64 at the one
    // after.
    _areaPixels->colorTransform(_areaPixels->rect(), fade);
    if (group && group->members) {
      auto members = *group->members;  // a stamp must not see the list change under it
      for (const auto& member : members)
        if (member && member->exists()) stamp(*member);
    }
    set_pixels(_areaPixels);
  }
  PxSprite::draw();
}

void PxTrailArea::stamp(PxSprite& member) {
  // Positions in the bitmap count from the area's corner: a member at x 120 with offset 5, in an
  // area at x 100, lands at 15.
  const double finalX = member.x() - x() - member.offset->x();
  const double finalY = member.y() - y() - member.offset->y();
  auto image = member.updateFramePixels();
  if (!image) {
    // Tile mode paints a sprite's picture only on request.
    member.drawFrame(true);
    image = member.framePixels;
  }
  if (!image) return;
  // The plain copy ignores the member's scale and angle as well as the blend mode.
  if (simpleRender) {
    _areaPixels->copyPixels(*image, {0, 0, double(member.frameWidth), double(member.frameHeight)},
                            {finalX, finalY}, true);
    return;
  }
  kit::Matrix m;
  const bool scaled = member.scale->x() != 1 || member.scale->y() != 1;
  const bool rotated = member.angle() != 0 && member.bakedRotationAngle <= 0;
  if (scaled || rotated) {
    // Scale and rotation pivot on the member's origin, so it is moved to 0, 0 and back around
    // them.
    m.translate(-member.origin->x(), -member.origin->y());
    if (scaled) m.scale(member.scale->x(), member.scale->y());
    if (rotated) m.rotate(member.angle() * std::numbers::pi / 180);
    m.translate(member.origin->x(), member.origin->y());
  }
  m.translate(finalX, finalY);
  // The frame picture already carries the member's colour transform.
  _areaPixels->draw(*image, m, nullptr, blendMode.value_or(kit::BlendMode::Normal), nullptr, antialiasing());
}

void PxTrailArea::destroy() {
  if (group) group->destroy();
  group = nullptr;
  blendMode.reset();
  // The bitmap is disposed here only when the sprite is not showing it, as after a resize with no
  // new pass since. This has to run before the base destroy, while pixels() can still be compared.
  if (_areaPixels && pixels() != _areaPixels) _areaPixels->dispose();
  _areaPixels = nullptr;
  PxSprite::destroy();
}

}  // namespace pxe

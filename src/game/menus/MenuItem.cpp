#include "game/menus/MenuItem.h"

#include <cmath>

#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"

namespace game {

KIT_BIND(MenuItem, pxe::PxBaseSpriteGroup, "game.menus.MenuItem") {
  b.field("targetY", &MenuItem::targetY);
  b.field("isFlashing", &MenuItem::isFlashing);
}

int32_t MenuItem::framerateFor(double elapsed) {
  // A frame longer than the engine's cap (or none at all) would give a
  // period of 0 frames, which no frame count can be taken modulo.
  if (!(elapsed > 0)) return 1;
  const double frames = std::floor(1 / elapsed / 10 + 0.5);
  return frames < 1 ? 1 : frames > 1e6 ? 1000000 : static_cast<int32_t>(frames);
}

MenuItem::MenuItem(double x, double y, int weekNum)
    : pxe::PxTypedSpriteGroup<pxe::PxSprite>(x, y), fakeFramerate(framerateFor(pxe::PxG::elapsed)) {
  week = std::make_shared<pxe::PxSprite>(0, 0, Paths::image("storymenu/week" + std::to_string(weekNum)));
  add(week);
}

void MenuItem::update(double elapsed) {
  pxe::PxTypedSpriteGroup<pxe::PxSprite>::update(elapsed);
  const double fpsCap = SaveSlotData::readFloat("fpsCap", 60);
  set_y(y() + (targetY * 120 + 480 - y()) * (60 / fpsCap * 0.17));
  if (isFlashing) ++flashingInt;
  // The chosen title stays white in both halves of each period, as it
  // always has.
  const int32_t half = fakeFramerate / 2;
  if (flashingInt % fakeFramerate >= half || SaveSlotData::readBool("flashing")) week->set_color(0xFFFFFFFF);
}

}  // namespace game

#pragma once

#include <cstdint>
#include <memory>

#include "pxe/group/PxSpriteGroup.h"

namespace pxe {
class PxSprite;
}

namespace game {

// One week's title picture in the story menu. It glides each update towards
// its slot (480 for the selected week, 120 per slot above or below) and
// can be set flashing when its week is chosen.
class MenuItem : public pxe::PxTypedSpriteGroup<pxe::PxSprite> {
  KIT_CLASS(MenuItem)
  explicit MenuItem(double x = 0, double y = 0, int weekNum = 0);

  double targetY = 0;
  std::shared_ptr<pxe::PxSprite> week;
  int32_t flashingInt = 0;
  bool isFlashing = false;
  // One flash period in frames, from the frame time at construction; at
  // least 1.
  int32_t fakeFramerate = 1;

  void startFlashing() { isFlashing = true; }
  void update(double elapsed) override;
  // The period for a frame time (seconds): round(1 / elapsed / 10), at least 1.
  static int32_t framerateFor(double elapsed);
};

}  // namespace game

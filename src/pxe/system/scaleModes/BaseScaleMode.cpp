/*
 * Turns a window size into the game's size, scale and offset, then moves the game object there.
 * onMeasure runs the steps in a fixed order, since the scale needs the game size and the offset
 * needs both sizes. Subclasses change the layout by overriding updateGameSize alone.
 */
#include "pxe/system/scaleModes/BaseScaleMode.h"

#include <cmath>

#include "pxe/PxG.h"
#include "pxe/PxGame.h"

namespace pxe {

namespace {

// A centred leftover puts its odd pixel on the left (or top).
double alignedOffset(int align, double device, double game) {
  switch (align) {
    case 0: return 0;
    case 2: return device - game;
    // With 805 and 800 the leftover 5 gives 2.5, rounded up to 3. A game larger than the window
    // gets a negative offset: 800 and 1067 give -133.
    default: return std::ceil((device - game) * 0.5);
  }
}

// Without a logical size there is nothing to scale: stay at 1.
double ratioOf(double size, double logical) { return logical > 0 ? size / logical : 1.0; }

}  // namespace

BaseScaleMode::BaseScaleMode()
    : deviceSize(PxPoint::get()), gameSize(PxPoint::get()), scale(PxPoint::get(1, 1)), offset(PxPoint::get()) {}

void BaseScaleMode::onMeasure(int width, int height) {
  // Restored first because the scale, and a subclass's updateGameSize, read these values.
  PxG::width = PxG::initialWidth;
  PxG::height = PxG::initialHeight;
  updateGameSize(width, height);
  updateDeviceSize(width, height);
  updateScaleOffset();
  updateGamePosition();
}

void BaseScaleMode::updateGameSize(int width, int height) { gameSize->set(width, height); }

void BaseScaleMode::updateDeviceSize(int width, int height) { deviceSize->set(width, height); }

void BaseScaleMode::updateScaleOffset() {
  // A 320 pixel wide game at initial zoom 2 counts as 640, so a game size of 1280 gives a scale of
  // 2.
  scale->set(ratioOf(gameSize->x(), PxG::width * PxG::initialZoom),
             ratioOf(gameSize->y(), PxG::height * PxG::initialZoom));
  updateOffsetX();
  updateOffsetY();
}

void BaseScaleMode::updateOffsetX() {
  offset->set_x(alignedOffset(static_cast<int>(horizontalAlign), deviceSize->x(), gameSize->x()));
}

void BaseScaleMode::updateOffsetY() {
  offset->set_y(alignedOffset(static_cast<int>(verticalAlign), deviceSize->y(), gameSize->y()));
}

void BaseScaleMode::updateGamePosition() {
  if (!PxG::game) return;
  PxG::game->x = offset->x();
  PxG::game->y = offset->y();
}

}  // namespace pxe

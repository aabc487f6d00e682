/*
 * Draws a track with a handle whose height and place show which slice of the list is in view.
 */
#include "pxe/system/debug/completion/CompletionListScrollBar.h"

#include <algorithm>
#include <cmath>

#include "platform/display/Bitmap.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/DisplayBounds.h"

namespace pxe {

KIT_BIND(CompletionListScrollBar, kit::Sprite, "pxe.system.debug.completion.CompletionListScrollBar") {}

CompletionListScrollBar::CompletionListScrollBar(int px, int py, int width, int height) {
  x = px;
  y = py;
  addChild(std::make_shared<kit::Bitmap>(std::make_shared<kit::BitmapData>(width, height, true, 0xFF444444)));
  // One pixel high, so scaleY is the handle's height in pixels.
  handle = std::make_shared<kit::Bitmap>(std::make_shared<kit::BitmapData>(width, 1, true, 0xFF222222));
  addChild(handle);
}

void CompletionListScrollBar::updateHandle(int lower, int itemCount, int entryCount) {
  auto barHeight = [this] {
    auto r = kit::contentBounds(*this, kit::Matrix());
    return r ? r->bottom() : 0.0;
  };
  // With no candidates the whole bar is the handle, at the top.
  if (itemCount <= 0) {
    handle->scaleY = barHeight();
    handle->y = 0;
    return;
  }
  // The handle takes the visible share of the bar: 100 pixels, 10 items and 5 rows give 50, and a
  // lower index of 2 puts it at y 20. With 3 items the share would be about 167, so it is cut to
  // the bar's height.
  double h = barHeight() / itemCount * entryCount;
  double bar = barHeight();
  handle->scaleY = (bar > h || std::isnan(h)) ? h : bar;
  handle->y = barHeight() / itemCount * lower;
  const double handleHeight = handle->bitmapData->height() * handle->scaleY;
  handle->y = std::min(std::max(handle->y, 0.0), barHeight() - handleHeight);
}

}  // namespace pxe

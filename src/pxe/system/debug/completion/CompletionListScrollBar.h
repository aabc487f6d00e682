#pragma once

#include <memory>

#include "platform/display/DisplayObject.h"

namespace kit {
class Bitmap;
}

namespace pxe {

// The thin bar at the right of the completion list; its handle shows which
// part of the candidates is in view.
class CompletionListScrollBar : public kit::Sprite {
  KIT_CLASS(CompletionListScrollBar)
  CompletionListScrollBar(int x = 0, int y = 0, int width = 5, int height = 20);

  void updateHandle(int lowerVisibleIndex, int itemCount, int entryCount);

  std::shared_ptr<kit::Bitmap> handle;
};

}  // namespace pxe

/*
 * Drives a preloader from the stage's frame event, using a start time and a loaded flag. onInit
 * calls create before it subscribes, so update finds what create built. Each frame passes a capped
 * fraction to update; the last one unsubscribes, dispatches "unload" and then calls destroy.
 */
#include "pxe/system/PxBasePreloader.h"

#include "platform/core/Timer.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/gfx/BitmapData.h"

namespace pxe {

KIT_BIND(PxBasePreloader, DefaultPreloader, "pxe.system.PxBasePreloader") {
  b.field("minDisplayTime", &PxBasePreloader::minDisplayTime);
}

PxBasePreloader::PxBasePreloader(double minTime) {
  minDisplayTime = minTime;
  _startTime = kit::getTimer();
  // Runs this class's override: loaded, at 100%.
  onLoaded();
}

PxBasePreloader::~PxBasePreloader() {
  // The listener captures this, so it must not outlive the object on the stage.
  if (kit::Stage* s = stage(); s && frameListener_) s->removeEventListener(kit::Event::ENTER_FRAME, frameListener_);
}

void PxBasePreloader::onInit() {
  if (kit::Stage* s = stage()) {
    s->noScale = true;
    s->alignTopLeft = true;
  }
  create();
  // Frames are announced on the stage.
  if (kit::Stage* s = stage())
    frameListener_ = s->addEventListener(kit::Event::ENTER_FRAME, [this](kit::Event&) { onEnterFrame(); });
}

void PxBasePreloader::onLoaded() {
  _loaded = true;
  _percent = 1;
}

void PxBasePreloader::onEnterFrame() {
  // Whoever hears "unload" may let go of this display.
  auto keep = weak_from_this().lock();
  double elapsed = kit::getTimer() - _startTime;
  double minimum = minDisplayTime * 1000;
  double percent = _percent;
  // With a minimum of 2000 ms, 500 ms elapsed caps the fraction at 0.25. A minimum of 0 skips the
  // division.
  if (minimum > 0 && percent > elapsed / minimum) percent = elapsed / minimum;
  if (!_destroyed) update(percent);
  if (_loaded && (minimum <= 0 || elapsed / minimum >= 1)) {
    // Done before the dispatch, whose handlers may take this display off the stage.
    if (kit::Stage* s = stage()) s->removeEventListener(kit::Event::ENTER_FRAME, frameListener_);
    frameListener_ = 0;
    // Named explicitly: the override only sets the flags, while the base version dispatches.
    DefaultPreloader::onLoaded();
    destroy();
    _destroyed = true;
  }
}

std::shared_ptr<kit::Bitmap> PxBasePreloader::createBitmap(const BitmapDataClass& bitmapDataClass,
                                                           const std::function<void(kit::Bitmap&)>& onLoad) {
  auto bitmap = std::make_shared<kit::Bitmap>(bitmapDataClass ? bitmapDataClass() : nullptr);
  if (onLoad) onLoad(*bitmap);
  return bitmap;
}

}  // namespace pxe

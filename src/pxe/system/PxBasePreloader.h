#pragma once

#include <functional>
#include <memory>

#include "pxe/system/DefaultPreloader.h"

namespace kit {
class Bitmap;
class BitmapData;
}  // namespace kit

namespace pxe {

// Preloader timing: it stays up at least minDisplayTime seconds from its
// construction, never shows more progress than that time allows, and
// completes (dispatching "unload" and destroying its display) in the first
// frame in which loading is done and the time has passed. The engine's
// libraries are loaded by the platform, so it counts as loaded from the
// start.
class PxBasePreloader : public DefaultPreloader {
  KIT_CLASS(PxBasePreloader)
  using BitmapDataClass = std::function<std::shared_ptr<kit::BitmapData>()>;

  explicit PxBasePreloader(double minDisplayTime = 0);
  ~PxBasePreloader() override;

  double minDisplayTime = 0;
  double _percent = 0;
  int _width = 0;
  int _height = 0;
  bool _loaded = false;
  bool _destroyed = false;
  // Wall-clock milliseconds at construction.
  double _startTime = 0;

  void onInit() override;
  void onLoaded() override;
  void onUpdate(int bytesLoaded, int bytesTotal) override {}
  void onEnterFrame();

  std::shared_ptr<kit::Bitmap> createBitmap(const BitmapDataClass& bitmapDataClass,
                                            const std::function<void(kit::Bitmap&)>& onLoad);

  // Hooks for what is drawn.
  virtual void create() {}
  virtual void destroy() {}
  virtual void update(double percent) {}

 private:
  kit::EventDispatcher::ListenerId frameListener_ = 0;
};

}  // namespace pxe

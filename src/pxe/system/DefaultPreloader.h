#pragma once

#include "platform/display/DisplayObject.h"

namespace pxe {

// The bridge between a preloader display and whoever loads the asset
// libraries: once on the stage it is told the loading progress ("progress")
// and its end ("complete"), and it announces that it is done by dispatching
// "unload" on itself.
class DefaultPreloader : public kit::Sprite {
  KIT_CLASS(DefaultPreloader)
  static constexpr const char* UNLOAD = "unload";

  DefaultPreloader();
  ~DefaultPreloader() override;

  virtual void onInit() {}
  // Dispatches "unload".
  virtual void onLoaded();
  virtual void onUpdate(int bytesLoaded, int bytesTotal) {}

  void onAddedToStage();
  void onProgress(kit::Event& event);
  void onComplete(kit::Event& event);

 private:
  kit::EventDispatcher::ListenerId addedListener_ = 0;
  kit::EventDispatcher::ListenerId progressListener_ = 0;
  kit::EventDispatcher::ListenerId completeListener_ = 0;
};

}  // namespace pxe

/*
 * Runs every queued library load from a single enter-frame event: the listener loops on loadNext()
 * until it returns false, which happens after completion is reported.
 */
#include "platform/assets/LibraryPreloader.h"

#include "platform/assets/AssetLibraries.h"
#include "platform/display/Stage.h"

namespace kit {

LibraryPreloader::~LibraryPreloader() {
  if (stage_ && frameListener_) stage_->removeEventListener(Event::ENTER_FRAME, frameListener_);
}

void LibraryPreloader::addLibraryName(const std::string& name) { names_.push_back(name); }

void LibraryPreloader::load(Stage& stage) {
  stage_ = &stage;
  frameListener_ = stage.addEventListener(Event::ENTER_FRAME, [this](Event&) {
    while (loadNext()) {
    }
  });
}

bool LibraryPreloader::loadNext() {
  if (complete_) return false;
  if (next_ < names_.size()) {
    AssetLibraries::loadLibrary(names_[next_++]);
    if (onProgress) onProgress(static_cast<int>(next_), static_cast<int>(names_.size()));
    return true;
  }
  complete_ = true;
  // Clearing the id after removal keeps the destructor from removing the listener again;
  // loadNext() called without load() has none to remove.
  if (stage_ && frameListener_) stage_->removeEventListener(Event::ENTER_FRAME, frameListener_);
  frameListener_ = 0;
  if (onComplete) onComplete();
  return false;
}

}  // namespace kit

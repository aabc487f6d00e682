/*
 * Turns display events into the hooks onInit, onUpdate and onLoaded. Being added to the stage runs
 * onInit, then a first onUpdate, and only then starts listening for progress and completion.
 * Completion ends both subscriptions before onLoaded runs.
 */
#include "pxe/system/DefaultPreloader.h"

#include "platform/display/ProgressEvent.h"

namespace pxe {

KIT_BIND(DefaultPreloader, kit::Sprite, "pxe.system.DefaultPreloader") {}

DefaultPreloader::DefaultPreloader() {
  addedListener_ = addEventListener(kit::Event::ADDED_TO_STAGE, [this](kit::Event&) { onAddedToStage(); });
}

DefaultPreloader::~DefaultPreloader() = default;

void DefaultPreloader::onAddedToStage() {
  // Removed first, so that being added to the stage again does not initialise twice.
  removeEventListener(kit::Event::ADDED_TO_STAGE, addedListener_);
  onInit();
  // The loader reports no byte counts before its first progress.
  onUpdate(0, 0);
  progressListener_ = addEventListener(kit::ProgressEvent::PROGRESS, [this](kit::Event& e) { onProgress(e); });
  completeListener_ = addEventListener(kit::Event::COMPLETE, [this](kit::Event& e) { onComplete(e); });
}

void DefaultPreloader::onProgress(kit::Event& event) {
  // The listener receives the base event type; one that carries no byte counts is ignored.
  auto* progress = dynamic_cast<kit::ProgressEvent*>(&event);
  if (!progress) return;
  onUpdate(static_cast<int>(progress->bytesLoaded), static_cast<int>(progress->bytesTotal));
}

void DefaultPreloader::onComplete(kit::Event& event) {
  // The loader must wait for "unload" rather than take the display away itself.
  event.preventDefault();
  removeEventListener(kit::ProgressEvent::PROGRESS, progressListener_);
  removeEventListener(kit::Event::COMPLETE, completeListener_);
  onLoaded();
}

void DefaultPreloader::onLoaded() { dispatchEvent(UNLOAD); }

}  // namespace pxe

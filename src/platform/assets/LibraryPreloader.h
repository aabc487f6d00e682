#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/display/EventDispatcher.h"

namespace kit {

class Stage;

// Loads asset libraries by name (AssetLibraries::loadLibrary), one per frame
// of the stage so that a preloader display can show the progress, and
// reports progress and completion on the frame-loop thread. A library that
// fails to load is logged by the registry and still counts as done.
class LibraryPreloader {
 public:
  LibraryPreloader() = default;
  ~LibraryPreloader();
  LibraryPreloader(const LibraryPreloader&) = delete;
  LibraryPreloader& operator=(const LibraryPreloader&) = delete;

  std::function<void(int loaded, int total)> onProgress;
  std::function<void()> onComplete;

  void addLibraryName(const std::string& name);
  const std::vector<std::string>& libraryNames() const { return names_; }

  // Starts loading on the stage's frames; with nothing to load it completes
  // at the first frame.
  void load(Stage& stage);
  // Loads the next library (or completes); false once complete.
  bool loadNext();
  bool complete() const { return complete_; }

 private:
  std::vector<std::string> names_;
  size_t next_ = 0;
  bool complete_ = false;
  Stage* stage_ = nullptr;
  EventDispatcher::ListenerId frameListener_ = 0;
};

}  // namespace kit

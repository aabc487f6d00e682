#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/display/EventDispatcher.h"

namespace kit {

class Stage;

// Loads asset libraries by name (AssetLibraries::loadLibrary) at the stage's
// first frame, all of them in that frame: a manifest takes a fraction of a
// millisecond to read, and a frame per library would hold the game up for
// nothing. Progress (after each library, in order) and completion are
// reported on the frame-loop thread. A library that fails to load is logged
// by the registry and still counts as done.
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

  // Loads every library, then completes, at the stage's next frame.
  void load(Stage& stage);
  // Loads the next library, or completes when none is left; false once
  // complete.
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

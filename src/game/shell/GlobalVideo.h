#pragma once

#include <memory>

#include "platform/core/Object.h"

namespace game {

class VideoHandler;
class WebmHandler;

// Where the play screen and its pause overlay find the background video.
// They call its operations by name, so get() hands out the plain object.
class GlobalVideo {
 public:
  GlobalVideo() = delete;

  static std::shared_ptr<WebmHandler> webm;
  static std::shared_ptr<VideoHandler> video;
  static bool isWebm;

  // `webm` once setWebm has run, else `video` (null).
  static std::shared_ptr<kit::Object> get();
  static std::shared_ptr<WebmHandler> getWebm() { return webm; }
  static std::shared_ptr<VideoHandler> getVid() { return video; }
  // There is no way back to the other slot.
  static void setWebm(std::shared_ptr<WebmHandler> vid);
  // Back to the start-up state; tests only (the game keeps its handler for
  // the rest of the run).
  static void reset();
};

}  // namespace game

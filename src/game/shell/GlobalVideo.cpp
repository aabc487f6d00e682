/*
 * Keeps two video slots and the flag that chooses between them: setWebm fills one and raises the
 * flag, get follows it, and reset clears all three.
 */
#include "game/shell/GlobalVideo.h"

#include "game/shell/VideoHandler.h"
#include "game/shell/WebmHandler.h"

namespace game {

std::shared_ptr<WebmHandler> GlobalVideo::webm;
std::shared_ptr<VideoHandler> GlobalVideo::video;
bool GlobalVideo::isWebm = false;

std::shared_ptr<kit::Object> GlobalVideo::get() {
  if (isWebm) return webm;
  return video;
}

void GlobalVideo::setWebm(std::shared_ptr<WebmHandler> vid) {
  webm = std::move(vid);
  isWebm = true;
}

void GlobalVideo::reset() {
  webm.reset();
  video.reset();
  isWebm = false;
}

}  // namespace game

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/video/Video.h"
#include "pxe/input/PxStageListeners.h"

namespace game {

// A cut-scene video played over the whole running game. Made with
// create(), it sits in the game's display list just below the mouse layer
// from then on; playVideo starts it; at its end, on a skip with ENTER or
// SPACE, or when it cannot be played, finishVideo takes it off the display
// list and calls finishCallback once.
class MP4Handler : public kit::Video {
  KIT_CLASS(MP4Handler)
  ~MP4Handler() override;

  static std::shared_ptr<MP4Handler> create(double width = 320, double height = 240, bool autoScale = true);

  std::function<void()> readyCallback;
  std::function<void()> finishCallback;
  bool pauseMusic = false;

  // `path`: an asset id ("assets/videos/cut1.mp4"), resolved by the asset
  // store as a video.
  void playVideo(const std::string& path, bool repeat = false, bool pauseMusic = false);
  // The stage's "enterFrame": skip keys and the volume.
  void update();
  void finishVideo();
  void onVLCVideoReady();
  // A video that cannot be played is logged and finished like a complete
  // one, so whoever waits for finishCallback carries on.
  void onVLCError();

  // Use create(); a handler made by name is not on the display list.
  MP4Handler(double width = 320, double height = 240, bool autoScale = true);

 private:
  void onFocusGained();
  void onFocusLost();
  void removeFocusListeners();

  pxe::PxStageListeners stageListeners_;
};

}  // namespace game

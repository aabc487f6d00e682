#pragma once

#include <memory>
#include <string>

#include "platform/core/Object.h"

namespace kit {
class BitmapData;
class VideoPlayer;
}  // namespace kit

namespace game {

// The background video of the play screen: a silent player whose pictures
// a sprite shows (bitmap()), with its events recorded in flags. Frames are
// decoded at FRAME_WIDTH x FRAME_HEIGHT so that the bitmap handed to the
// sprite exists as soon as the video starts and stays the same object.
//
// The play screen and its pause overlay reach it through GlobalVideo and
// call, by name, besides source/makePlayer/pause/resume: clearPause,
// updatePlayer, show, restart, play, stop and the flag "playing".
class WebmHandler : public kit::Object {
  KIT_CLASS(WebmHandler)
  WebmHandler() = default;
  ~WebmHandler() override;

  static constexpr int FRAME_WIDTH = 320;
  static constexpr int FRAME_HEIGHT = 240;

  std::shared_ptr<kit::VideoPlayer> webm;
  std::string vidPath;
  bool initialized = false;
  bool stopped = false;
  bool restarted = false;
  bool played = false;
  bool ended = false;
  bool paused = false;
  // The player is made hidden; show() marks it shown. Only the sprite that
  // carries bitmap() draws anything.
  bool visible = false;

  // A null or empty path keeps the previous one.
  void source(const std::string& path = {});
  void makePlayer();
  void pause();
  void resume();
  void onPlay();
  void onStop();
  void onRestart();
  // Also what a video that cannot be played ends in, so that the play
  // screen takes its sprite away.
  void onEnd();

  // Forgets a pause asked for earlier and lets the video run.
  void clearPause();
  // Takes the newest frame now rather than at the next frame.
  void updatePlayer();
  void show();
  // Plays from the start.
  void restart();
  // Starts the video when it never started, else resumes it.
  void play();
  void stop();
  bool playing() const;
  // The current picture; null until the video first starts.
  std::shared_ptr<kit::BitmapData> bitmap() const;

 private:
  void start();
};

}  // namespace game

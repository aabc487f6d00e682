#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/display/DisplayObject.h"
#include "platform/video/VideoPlayer.h"

namespace kit {

// A display object that plays a video file and shows its frames.
//
// It shows the newest frame with its top-left corner at its origin, scaled
// to fill the stage it is on (autoScale) or to videoWidth x videoHeight.
// Its callbacks run on the frame-loop thread, from the player's poll.
// dispose() is final: it stops the player, lets it go and clears the
// callbacks; every later call does nothing.
class Video : public DisplayObject {
  KIT_CLASS(Video)
  explicit Video(double width = 320, double height = 240, bool autoScale = true);
  ~Video() override;

  double videoWidth, videoHeight;
  bool autoScale;
  bool smoothing = true;
  // Plays after the first, handed to the player by play(): -1 repeats, 0 plays once.
  int repeat = 0;

  std::function<void()> onVideoReady;  // the first frame is shown
  std::function<void()> onComplete;    // the video played to its end
  std::function<void()> onError;       // it cannot be played; errorText() says why

  // A path or a "file:" location (see VideoLocation).
  void play(const std::string& location);
  // A file opened and checked by its owner (Assets::openFile), named by
  // `location` in errorText(); the player keeps and closes the descriptor.
  void play(FileHandle file, const std::string& location);
  // Plays nothing and ends in onError at the next poll, `reason` in
  // errorText(): for an owner that checked the file and will not have it.
  void refuse(const std::string& location, const std::string& reason);
  void pause();
  void resume();
  void stop();
  void dispose();
  bool isDisposed() const { return !player_; }

  bool isPlaying() const;
  // 1 is the file's own level; the player takes it as a percentage, up to 2.
  double volume() const { return volume_; }
  double set_volume(double volume);
  int64_t time() const;
  int64_t length() const;
  const std::string& errorText() const { return errorText_; }

  // The newest frame; null before the first one and after dispose().
  std::shared_ptr<BitmapData> bitmapData() const;
  // The player, for tests and for owners that poll by hand; null after dispose().
  const std::shared_ptr<VideoPlayer>& player() const { return player_; }

  std::shared_ptr<BitmapData> displayBitmap() override { return bitmapData(); }
  bool displaySmoothing() const override { return smoothing; }

 private:
  void fit();
  VideoPlayOptions playOptions() const;

  std::shared_ptr<VideoPlayer> player_;
  double volume_ = 1;
  std::string errorText_;
};

}  // namespace kit

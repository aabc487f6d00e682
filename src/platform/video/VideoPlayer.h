#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Object.h"
#include "platform/storage/FileHandle.h"

namespace kit {

class BitmapData;

// Where the sound of videos goes. Read when the decoder library starts,
// that is when the first player of a run (or the first after all players
// went away) plays something.
enum class VideoAudio {
  System,  // the system's sound output
  Dummy,   // decoded and thrown away: timing as with sound, nothing heard
  None,    // not decoded at all
};

struct VideoPlayOptions {
  // Plays after the first one: 0 plays once, n plays n + 1 times, -1 (any
  // negative count) repeats until stopped.
  int repeat = 0;
  // False: the file's sound is not decoded.
  bool audio = true;
  // Both above 0: every frame is scaled to this size and bitmap() exists,
  // black, from play() on, so that it can be handed out before the first
  // frame and stays the same object. Otherwise frames keep the video's own
  // picture size.
  int width = 0, height = 0;
};

// Plays one local video file at a time and decodes its frames into a
// bitmap; the sound goes to the system (see VideoAudio).
//
// Decoding runs on the decoder library's own threads. They hand each frame
// over through a lock and two alternating buffers, and their events through
// a queue; poll() takes both on the frame-loop thread, copies the newest
// frame into bitmap() and calls the callbacks there, never on a decoder
// thread. A player made by std::make_shared posts its own poll to the frame
// loop (kit::postToMainThread) whenever something arrives; callers may also
// poll by hand.
//
// A missing file, a location that names no local file, a file that holds
// no video, or a decoder library that cannot start all end in
// onError, at the next poll; nothing throws. Destroying the player stops
// it and releases everything it holds.
class VideoPlayer : public Object {
  KIT_CLASS(VideoPlayer)
  VideoPlayer();
  ~VideoPlayer() override;
  VideoPlayer(const VideoPlayer&) = delete;
  VideoPlayer& operator=(const VideoPlayer&) = delete;

  // Empty: back to the environment's choice.
  static void setAudio(std::optional<VideoAudio> audio);
  // The choice set by setAudio, else the environment's: PXE_VIDEO_AUDIO
  // ("system", "dummy" or "none"); else Dummy when the sound layer runs
  // without a device (ALSOFT_DRIVERS=null), else System.
  static VideoAudio audio();

  // Stops what was playing and plays `location` (a path or a "file:"
  // location, see VideoLocation) from its start. False when it cannot even
  // start; the reason then follows through onError.
  bool play(const std::string& location, const VideoPlayOptions& options = {});
  // The same for a file already opened and checked (Assets::openFile): the
  // decoder reads that descriptor, never a name that could meanwhile lead
  // elsewhere. `location` names it in what is reported. The player keeps
  // the descriptor open while the decoder may read it and closes it when
  // the playing ends, is stopped or replaced, or the player goes.
  bool play(FileHandle file, const std::string& location, const VideoPlayOptions& options = {});
  // Stops what was playing and reports `reason` for `location` through
  // onError at the next poll, as play() does for a file it cannot play: for
  // an owner that checked the file itself and will not have it played.
  void refuse(const std::string& location, const std::string& reason);
  // Asked before the file has opened, a pause takes effect as soon as it has.
  void pause();
  void resume();
  bool paused() const { return paused_; }
  // Ends the playing and lets go of its file; no event of it arrives
  // afterwards. bitmap() keeps the last frame.
  void stop();
  // Decoding and not paused.
  bool isPlaying() const;
  // Milliseconds; -1 while unknown. Once the playing has ended, where it
  // ended and how long it was.
  int64_t time() const;
  int64_t length() const;
  // Percent, 0..200; kept across plays.
  int volume() const { return volume_; }
  void setVolume(int percent);

  // The newest frame, opaque; null until the first frame (or play() with a
  // fixed size). A new object only when the frame size changes.
  const std::shared_ptr<BitmapData>& bitmap() const { return bitmap_; }
  // Frames copied into bitmap() over the player's life.
  uint64_t framesShown() const { return framesShown_; }
  const std::string& location() const { return location_; }

  std::function<void()> onPlaying;     // decoding has started
  std::function<void()> onReady;       // the first frame of this playing is in bitmap()
  std::function<void()> onFrame;       // a new frame is in bitmap()
  std::function<void()> onEndReached;  // played to the end (repeats included)
  std::function<void(const std::string& reason)> onError;
  void clearCallbacks();

  // Takes the newest frame and the events that arrived since the last poll.
  // Frame-loop thread only.
  void poll();

 private:
  struct Decoder;
  struct Native;
  void begin(const std::string& location, const VideoPlayOptions& options);
  bool start(FileHandle file, const VideoPlayOptions& options, std::string& error);
  void stopNative();
  void letGoOfMedia();
  void fail(const std::string& reason);
  void copyFrame();
  bool hasVideoTrack() const;

  std::unique_ptr<Decoder> decoder_;  // shared with the decoder threads
  std::unique_ptr<Native> native_;
  std::shared_ptr<BitmapData> bitmap_;
  std::string location_;
  bool paused_ = false;
  bool decoding_ = false;          // the Playing event of this playing arrived
  uint64_t framesThisPlay_ = 0;
  uint64_t framesShown_ = 0;
  uint64_t epoch_ = 0;             // grows with every play() and stop()
  int volume_ = 100;
  // time() and length() of a playing that ended; -1 before its end.
  int64_t endedTime_ = -1, endedLength_ = -1;
};

}  // namespace kit

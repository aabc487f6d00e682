#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/audio/AudioData.h"
#include "platform/audio/SoundTransform.h"
#include "platform/core/Object.h"
#include "platform/display/EventDispatcher.h"

namespace kit {

// One playing of a Sound, made by Sound::play. It plays on by itself (the
// audio thread keeps it alive) until its end or stop(). At its end it
// dispatches "soundComplete" once, on the frame-loop thread; never after
// stop(). Its position advances with its pitch, also when no audio device
// exists (then it follows the clock of Audio).
class SoundChannel : public Object, public EventDispatcher {
  KIT_CLASS(SoundChannel)

  class Key {
    friend class Sound;
    Key() = default;
  };
  static constexpr double kMinPitch = 0.05;
  static constexpr double kMaxPitch = 8;
  // A streamed sound keeps this many buffers of this length (in the sound's
  // own time) queued on its source: about half a second, enough to ride out
  // a late tick of the audio thread even at a high pitch.
  static constexpr double kStreamChunkSeconds = 0.125;
  static constexpr int kStreamBuffers = 4;

  // Places where this layer and the mixer may part ways when the calling
  // thread is held up (as under heavy load): between the reads that make up
  // a position, and before a refilled buffer goes onto a streamed sound's
  // source. Tests hold the thread there to make those races happen on
  // demand. The hook runs under the channel's lock; `source` is the device
  // source. An empty hook removes it.
  enum class Checkpoint { PositionRead, StreamRefill };
  using CheckpointHook = std::function<void(Checkpoint, uint32_t source)>;
  static void setCheckpointHook(CheckpointHook hook);

  SoundChannel(Key, std::shared_ptr<const AudioData> data, double startMs, int loops,
               const SoundTransform& transform);
  ~SoundChannel() override;

  // Milliseconds from the start of the sound: where it stopped after stop(),
  // the end of the sound once it has ended.
  double position() const;
  // From play until its end or stop().
  bool playing() const;
  void stop();

  SoundTransform soundTransform() const;
  void set_soundTransform(const SoundTransform& transform);
  // Playback rate: 2 plays an octave higher and twice as fast. Held to
  // kMinPitch..kMaxPitch; an unusable value changes nothing.
  double pitch() const;
  double set_pitch(double pitch);
  // Current level of each side, 0..1, volume included (0 for streamed sounds).
  double leftPeak() const;
  double rightPeak() const;

 private:
  friend class Sound;
  friend class Audio;
  enum class Mode { Clock, Buffer, Stream };
  enum class State { Playing, Finished, Stopped };
  enum class Tick { Playing, Ended, Released };
  struct Queued {
    uint32_t buffer;
    int64_t firstFrame;
    int64_t frames;
  };

  // Sets up the playing; false when the sound cannot be played at all.
  bool begin();
  // Called by the audio thread every few milliseconds.
  Tick service();
  // Called on the frame-loop thread after service() reported the end.
  void deliverComplete();
  // Stops without a completion (audio shutdown).
  void halt();

  bool beginBuffer();
  bool beginStream();
  bool serviceBuffer();
  bool serviceStream();
  void retire(size_t count);
  void refill();
  int64_t decodeChunk(int64_t& firstFrame);
  double clockFrames() const;
  // The device's offset, when the source is playing.
  std::optional<int64_t> playingOffset() const;
  int64_t queuedEnd() const;
  int64_t positionFrames() const;
  double currentMs() const;
  double peak(int side) const;
  void applySourceSettings();
  void end(State state);
  void release();

  mutable std::mutex mutex_;
  std::shared_ptr<const AudioData> data_;
  Mode mode_ = Mode::Clock;
  State state_ = State::Playing;
  int64_t startFrame_ = 0;
  int loops_ = 0;
  int loopsLeft_ = 0;
  SoundTransform transform_;
  double pitch_ = 1;
  double finalMs_ = 0;

  uint32_t source_ = 0;

  // Streamed sounds: buffers on the source's queue, oldest first, and the
  // ones waiting to be filled again.
  std::unique_ptr<VorbisDecoder> decoder_;
  std::deque<Queued> queue_;
  std::vector<uint32_t> spare_;
  std::vector<int16_t> scratch_;
  uint64_t bufferGeneration_ = 0;
  int64_t decodeFrame_ = 0;
  int64_t playedEnd_ = 0;
  bool decoderDone_ = false;

  // Without a device: frames played since the start (across loops) as of
  // a time on Audio's clock.
  double anchorSeconds_ = 0;
  double anchorFrames_ = 0;

  std::atomic<bool> stopRequested_{false};
  bool completeDelivered_ = false;
};

}  // namespace kit

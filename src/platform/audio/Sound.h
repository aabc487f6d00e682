#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioData.h"
#include "platform/audio/SoundChannel.h"
#include "platform/audio/SoundTransform.h"
#include "platform/core/Object.h"
#include "platform/display/EventDispatcher.h"

namespace kit {

// A piece of audio that can be played any number of times, each playing
// being a SoundChannel. Short sounds are decoded once into memory; long ones
// (or those asked to) are streamed from their file or bytes while they play.
//
// Missing or damaged audio never fails: one line is logged and the sound is
// empty (length 0); playing an empty sound gives a channel that completes at
// once. Sounds live in shared_ptr and may be made and read on any thread;
// play() and events belong to the frame-loop thread.
class Sound : public Object, public EventDispatcher {
  KIT_CLASS(Sound)

  using Loading = AudioLoading;
  static constexpr const char* IO_ERROR = "ioError";
  static constexpr const char* ID3 = "id3";

  // An empty sound.
  Sound();
  ~Sound() override;

  // Ogg Vorbis audio; `name` is used in log lines.
  static std::shared_ptr<Sound> fromBytes(std::vector<uint8_t> bytes, const std::string& name = "",
                                          Loading loading = Loading::Auto);
  static std::shared_ptr<Sound> fromFile(const std::filesystem::path& path, Loading loading = Loading::Auto);
  // A file of the asset store (kit::Assets).
  static std::shared_ptr<Sound> fromAsset(const std::string& id, Loading loading = Loading::Auto);
  // Interleaved signed 16-bit samples, 1 or 2 channels.
  static std::shared_ptr<Sound> fromPcm(std::vector<int16_t> samples, int channels, int sampleRate);

  // Replaces the audio with that of a URL, which must name a local file (a
  // path or a file:// URL). Then dispatches, on the frame-loop thread,
  // "id3" when the audio names its title or artist, then "complete"; or
  // "ioError" when nothing playable was found.
  void load(const std::string& url, Loading loading = Loading::Auto);
  // The file a URL names. None, with a logged line, for anything that would
  // reach over the network.
  static std::optional<std::filesystem::path> localPathOf(const std::string& url);

  // In whole milliseconds; 0 for an empty sound.
  double length() const;
  bool hasAudio() const;
  bool streamed() const;
  int channels() const;
  int sampleRate() const;
  // From the stream's comments; empty when absent.
  std::string title() const;
  std::string artist() const;
  // Whether its decoded audio holds a buffer on the open audio device, made
  // at its first play and kept while the sound lives. A streamed sound never
  // does: its buffers belong to the channels playing it.
  bool holdsDeviceBuffer() const;

  // Plays from startTime (ms) and then `loops` more times from startTime.
  // Null when the sound cannot be played now (no free source on the device).
  std::shared_ptr<SoundChannel> play(double startTime = 0, int loops = 0, const SoundTransform& transform = {});
  // Lets go of the audio: the sound becomes empty. Channels already playing
  // play on to their end.
  void close();

 private:
  explicit Sound(std::shared_ptr<const AudioData> data);
  std::shared_ptr<const AudioData> data() const;

  mutable std::mutex mutex_;
  std::shared_ptr<const AudioData> data_;
};

}  // namespace kit

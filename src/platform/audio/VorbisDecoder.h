#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kit {

// Where compressed audio comes from: a file on disk, or bytes in memory that
// every decoder of the same sound shares.
struct AudioOrigin {
  std::filesystem::path path;
  std::shared_ptr<const std::vector<uint8_t>> bytes;

  bool inMemory() const { return static_cast<bool>(bytes); }
};

// Reads Ogg Vorbis audio as interleaved signed 16-bit frames. One decoder
// per reader: a streamed sound opens one for every channel that plays it.
class VorbisDecoder {
 public:
  // The layouts played. The mixer takes mono and stereo only. Real files
  // run from 8000 Hz (speech, telephone recordings) to 192000 Hz (studio
  // masters), as the mixer does; a header outside says nothing true (at
  // 1 Hz a three-minute song would play for days) and the file is refused.
  static constexpr int kFewestChannels = 1;
  static constexpr int kMostChannels = 2;
  static constexpr long kLowestRate = 8000;
  static constexpr long kHighestRate = 192000;

  // Null, with the reason in `error`, when the origin cannot be read, is
  // not Ogg Vorbis audio, or has a layout outside the ones played.
  static std::unique_ptr<VorbisDecoder> open(const AudioOrigin& origin, std::string& error);
  ~VorbisDecoder();
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  // Frames announced by the stream; a damaged file may end sooner.
  int64_t frames() const { return frames_; }
  // Why the audio stops before the end of its data (a damaged or misplaced
  // page; only what comes before it is read); empty when it does not.
  const std::string& damage() const { return damage_; }
  // A comment field of the stream ("TITLE", "ARTIST"), empty when absent.
  std::string comment(const std::string& field) const;

  // Reads up to maxFrames frames into out (maxFrames * channels samples).
  // Returns the frames read: 0 at the end, -1 when the data is damaged past
  // recovery.
  int64_t read(int16_t* out, int64_t maxFrames);
  bool seek(int64_t frame);

  // Decodes from the current position to the end, or to `mostFrames`
  // frames when the data holds more: the announced length is only what the
  // last page says, and a small file can hold hours of audio.
  struct Decoded {
    std::vector<int16_t> samples;
    bool damaged = false;  // the data broke off before its end
    bool cut = false;      // more frames followed the last one taken
  };
  Decoded readAll(int64_t mostFrames);

 private:
  struct Impl;
  explicit VorbisDecoder(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> impl_;
  int channels_ = 0;
  int sampleRate_ = 0;
  int64_t frames_ = 0;
  std::string damage_;
};

}  // namespace kit

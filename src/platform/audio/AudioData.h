#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/PcmData.h"
#include "platform/audio/VorbisDecoder.h"
#include "platform/core/WholeNumber.h"

namespace kit {

// How a sound keeps its audio: decoded once into memory (at most
// AudioData::kMostDecodedMs of it), or streamed from its origin by every
// channel that plays it. Auto streams what says it is longer than
// AudioData::kStreamAboveMs.
enum class AudioLoading { Auto, Decode, Stream };

// What a sound plays. Immutable once made, so channels and loader threads
// share it freely.
struct AudioData {
  static constexpr double kStreamAboveMs = 10000;
  // The most a sound decodes into memory. What is decoded whole says it
  // lasts kStreamAboveMs at most, and a real file decodes to what its last
  // page says, give or take a block; one that goes on well past that lies
  // about its length (a few MB can hold hours of quiet), so it is cut here:
  // 9.2 MB at the largest layout played (192 kHz stereo), whatever it holds.
  static constexpr double kMostDecodedMs = 12000;

  std::shared_ptr<const PcmData> pcm;  // decoded sounds
  AudioOrigin origin;                  // streamed sounds
  bool streamed = false;
  int channels = 0;
  int sampleRate = 0;
  int64_t frames = 0;
  std::string title;
  std::string artist;

  bool hasAudio() const { return frames > 0 && sampleRate > 0; }
  double framesToMs(double f) const { return sampleRate > 0 ? f * 1000.0 / sampleRate : 0.0; }
  // A time no sound reaches (a script may ask for 1e308 ms) is the last
  // frame a count holds.
  int64_t msToFrames(double ms) const { return wholeNumber<int64_t>(ms * sampleRate / 1000.0); }
  // In whole milliseconds.
  double lengthMs() const;

  // Reads Ogg Vorbis audio. Null, after one logged line naming `label`,
  // when there is nothing playable in it.
  static std::shared_ptr<const AudioData> load(const AudioOrigin& origin, const std::string& label,
                                               AudioLoading loading);
  // Null when there are no samples, and also (after one logged line) when
  // the layout is not 1 or 2 channels at a positive rate.
  static std::shared_ptr<const AudioData> fromPcm(std::vector<int16_t> samples, int channels, int sampleRate);
};

}  // namespace kit

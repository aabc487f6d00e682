/*
 * Turns an Ogg Vorbis origin or raw samples into an AudioData that is filled here and then shared
 * as const. load() opens a decoder, takes the layout and tags from it, then either keeps just the
 * origin for streaming or decodes the samples into `pcm`. Refusals are logged once and give null,
 * while damage that leaves something to play gives a warning and a shorter sound.
 */
#include "platform/audio/AudioData.h"

#include <cmath>

#include "platform/core/Log.h"

namespace kit {
namespace {
void refuse(const std::string& label, const std::string& why) {
  logWarning("sound \"" + logQuote(label) + "\": " + why + "; it plays as silence");
}
}  // namespace

// Rounded down: 1000 frames at 44100 Hz last 22.67 ms and give 22.
double AudioData::lengthMs() const { return std::floor(framesToMs(static_cast<double>(frames))); }

std::shared_ptr<const AudioData> AudioData::load(const AudioOrigin& origin, const std::string& label,
                                                 AudioLoading loading) {
  std::string error;
  auto decoder = VorbisDecoder::open(origin, error);
  if (!decoder) {
    refuse(label, error);
    return nullptr;
  }
  auto data = std::make_shared<AudioData>();
  data->channels = decoder->channels();
  data->sampleRate = decoder->sampleRate();
  data->title = decoder->comment("TITLE");
  data->artist = decoder->comment("ARTIST");

  double announcedMs = decoder->frames() * 1000.0 / decoder->sampleRate();
  // Auto streams strictly above the limit: 480000 frames at 48000 Hz are exactly 10000 ms and are
  // decoded.
  bool stream = loading == AudioLoading::Stream || (loading == AudioLoading::Auto && announcedMs > kStreamAboveMs);
  if (stream) {
    // A length of zero never picks streaming under Auto, so this refusal meets callers that asked
    // for Stream.
    if (decoder->frames() <= 0) {
      refuse(label, "its length cannot be read, so it cannot be streamed");
      return nullptr;
    }
    if (!decoder->damage().empty())
      logWarning("sound \"" + logQuote(label) + "\": damaged audio data (" + decoder->damage() + "), it ends there");
    data->streamed = true;
    data->origin = origin;
    data->frames = decoder->frames();
    return data;
  }

  // The cap is passed in frames, 529200 at 44100 Hz, so the rate must already be set in `data`.
  VorbisDecoder::Decoded decoded = decoder->readAll(data->msToFrames(kMostDecodedMs));
  std::vector<int16_t>& samples = decoded.samples;
  const bool damaged = decoded.damaged || !decoder->damage().empty();
  // Samples are interleaved, so a stereo frame takes two of them. The count comes from what was
  // decoded, not from what the file announced, and lengthMs() below relies on it.
  data->frames = static_cast<int64_t>(samples.size()) / data->channels;
  std::string damage = decoder->damage().empty() ? "damaged audio data" : "damaged audio data (" + decoder->damage() + ")";
  if (data->frames == 0) {
    refuse(label, damaged ? damage : "no audio in it");
    return nullptr;
  }
  const std::string played = "only its first " + std::to_string(static_cast<int64_t>(data->lengthMs())) + " ms play";
  // A cut takes precedence over damage, so one warning at most is logged here.
  if (decoded.cut)
    logWarning("sound \"" + logQuote(label) + "\": it holds more than the " +
               std::to_string(static_cast<int64_t>(kMostDecodedMs)) + " ms a sound decodes into memory (it says " +
               std::to_string(static_cast<int64_t>(announcedMs)) + " ms); " + played);
  else if (damaged)
    logWarning("sound \"" + logQuote(label) + "\": " + damage + ", " + played);
  data->pcm = std::make_shared<PcmData>(std::move(samples), data->channels, data->sampleRate);
  return data;
}

std::shared_ptr<const AudioData> AudioData::fromPcm(std::vector<int16_t> samples, int channels, int sampleRate) {
  // Checked before the remainder below, which would divide by zero for 0 channels.
  if (channels < 1 || channels > 2 || sampleRate <= 0) {
    refuse("pcm", "unusable layout (" + std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
                      " Hz)");
    return nullptr;
  }
  // Drops an incomplete last frame: 7 stereo samples become 6, which is 3 frames.
  samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
  if (samples.empty()) return nullptr;
  auto data = std::make_shared<AudioData>();
  data->channels = channels;
  data->sampleRate = sampleRate;
  data->frames = static_cast<int64_t>(samples.size()) / channels;
  data->pcm = std::make_shared<PcmData>(std::move(samples), channels, sampleRate);
  return data;
}

}  // namespace kit

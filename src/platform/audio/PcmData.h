#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace kit {

// The decoded frames of a short sound, kept in memory so that the device
// buffer can be made again after the audio device was closed and reopened.
// Shared by the sound and every channel playing it; the device buffer goes
// with the last of them.
class PcmData {
 public:
  PcmData(std::vector<int16_t> samples, int channels, int sampleRate);
  ~PcmData();
  PcmData(const PcmData&) = delete;
  PcmData& operator=(const PcmData&) = delete;

  const std::vector<int16_t>& samples() const { return samples_; }
  int channels() const { return channels_; }
  int sampleRate() const { return sampleRate_; }
  int64_t frames() const { return static_cast<int64_t>(samples_.size()) / channels_; }

  // The device buffer holding these frames, made on first use for the open
  // device; 0 when none can be made.
  uint32_t deviceBuffer() const;
  // Whether that buffer is alive on the open device.
  bool holdsDeviceBuffer() const;
  // Largest absolute sample of one channel over `frames` frames from
  // `frame`, in 0..1.
  double peak(int channel, int64_t frame, int64_t frames) const;

 private:
  std::vector<int16_t> samples_;
  int channels_;
  int sampleRate_;
  mutable std::mutex mutex_;
  mutable uint32_t buffer_ = 0;
  mutable uint64_t generation_ = 0;
};

}  // namespace kit

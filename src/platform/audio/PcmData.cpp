/*
 * Keeps a sound's samples in memory and lends them out as one device buffer, made under the lock
 * and made again once the device generation has moved on. The bytes counted at construction are
 * taken back at destruction.
 */
#include "platform/audio/PcmData.h"

#include <algorithm>
#include <cstdlib>

#include "platform/audio/AudioDevice.h"
#include "platform/core/HeldBytes.h"

namespace kit {

PcmData::PcmData(std::vector<int16_t> samples, int channels, int sampleRate)
    : samples_(std::move(samples)), channels_(channels), sampleRate_(sampleRate) {
  HeldBytes::add(Held::Sounds, int64_t(samples_.size() * sizeof(int16_t)));
}

PcmData::~PcmData() {
  HeldBytes::add(Held::Sounds, -int64_t(samples_.size() * sizeof(int16_t)));
  AudioDevice::deleteBuffer(buffer_, generation_);
}

uint32_t PcmData::deviceBuffer() const {
  std::lock_guard lock(mutex_);
  // Read before the buffer is made: a close in between leaves the older number here, so the next
  // call makes the buffer again.
  uint64_t current = AudioDevice::generation();
  if (buffer_ == 0 || generation_ != current) {
    buffer_ = AudioDevice::createBuffer(samples_.data(), frames(), channels_, sampleRate_);
    generation_ = current;
  }
  return buffer_;
}

bool PcmData::holdsDeviceBuffer() const {
  std::lock_guard lock(mutex_);
  return buffer_ != 0 && generation_ == AudioDevice::generation();
}

double PcmData::peak(int channel, int64_t frame, int64_t frames) const {
  // A mono sound answers for the right side with its only channel.
  if (channel >= channels_) channel = channels_ - 1;
  int64_t end = std::min(frame + frames, this->frames());
  int peak = 0;
  for (int64_t f = std::max<int64_t>(frame, 0); f < end; ++f)
    peak = std::max(peak, std::abs(static_cast<int>(samples_[static_cast<size_t>(f * channels_ + channel)])));
  // A sample of -32768 would give slightly more than 1.
  return std::min(1.0, peak / 32767.0);
}

}  // namespace kit

#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

// A mono sample buffer of fixed length that placeholder sounds are mixed
// into. Everything is a plain function of its arguments, so the same call
// always gives the same samples.
class Synth {
 public:
  static constexpr int kRate = 44100;

  explicit Synth(int64_t sampleCount);
  static int64_t samplesFor(double seconds);

  // A sine with a short attack and an exponential fade, plus its octave.
  void tone(double atSeconds, double durationSeconds, double hz, float amplitude);
  // A short burst of seeded noise: the audible tick of a beat.
  void click(double atSeconds, float amplitude, uint64_t seed);
  // A soft held chord tone with slow attack and release.
  void pad(double atSeconds, double durationSeconds, double hz, float amplitude);

  // The samples, limited to [-1, 1].
  std::vector<float> take();

 private:
  // Adds sampleAt(i) for i in [0, count) from the given time on, skipping
  // what falls outside the buffer.
  template <typename SampleAt>
  void mix(double atSeconds, int64_t count, SampleAt sampleAt);

  std::vector<float> samples_;
};

}  // namespace assetgen

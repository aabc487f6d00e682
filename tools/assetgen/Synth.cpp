/*
 * Mixes simple generated sounds into one buffer of fixed length. Each sound supplies a function
 * from sample index to value, and a shared loop adds it at the right offset, so sounds may overlap
 * in any order. Sums may pass full scale until they are clamped at the end. That last step moves
 * the buffer out, so it comes after all mixing.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

#include "Hash.h"

namespace assetgen {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

// Zero and negative counts still give one silent sample.
Synth::Synth(int64_t sampleCount) : samples_(static_cast<size_t>(std::max<int64_t>(sampleCount, 1)), 0.0f) {}

int64_t Synth::samplesFor(double seconds) { return std::llround(seconds * kRate); }

template <typename SampleAt>
void Synth::mix(double atSeconds, int64_t count, SampleAt sampleAt) {
  const int64_t start = samplesFor(atSeconds);
  const int64_t size = static_cast<int64_t>(samples_.size());
  // A sound that starts before the buffer loses its head but keeps its timing: at -0.01 s, start
  // is -441 and i begins at 441.
  for (int64_t i = std::max<int64_t>(0, -start); i < count && start + i < size; ++i)
    samples_[start + i] += sampleAt(i);
}

void Synth::tone(double atSeconds, double durationSeconds, double hz, float amplitude) {
  const int64_t count = samplesFor(durationSeconds);
  // Tones under 16 ms use a quarter of their length as attack.
  const double attack = std::min(0.004, durationSeconds / 4);
  mix(atSeconds, count, [&](int64_t i) {
    double t = static_cast<double>(i) / kRate;
    // The exponential alone would end near 0.018, so the last factor brings the level down to
    // zero.
    double env = std::min(1.0, t / attack) * std::exp(-4.0 * t / durationSeconds) * (1.0 - static_cast<double>(i) / count);
    double v = std::sin(kTwoPi * hz * t) + 0.3 * std::sin(kTwoPi * 2 * hz * t);
    return static_cast<float>(amplitude * env * v);
  });
}

void Synth::click(double atSeconds, float amplitude, uint64_t seed) {
  SeededNoise noise(seed);
  const int64_t count = samplesFor(0.012);
  mix(atSeconds, count, [&](int64_t i) {
    double env = std::exp(-6.0 * static_cast<double>(i) / count);
    return static_cast<float>(amplitude * env * noise.next());
  });
}

void Synth::pad(double atSeconds, double durationSeconds, double hz, float amplitude) {
  const double ramp = std::min(0.05, durationSeconds / 4);
  mix(atSeconds, samplesFor(durationSeconds), [&](int64_t i) {
    double t = static_cast<double>(i) / kRate;
    double env = std::min({1.0, t / ramp, (durationSeconds - t) / ramp});
    double v = std::sin(kTwoPi * hz * t) + 0.5 * std::sin(kTwoPi * hz * 1.5 * t);
    return static_cast<float>(amplitude * std::max(0.0, env) * v);
  });
}

std::vector<float> Synth::take() {
  for (float& s : samples_) s = std::clamp(s, -1.0f, 1.0f);
  return std::move(samples_);
}

}  // namespace assetgen

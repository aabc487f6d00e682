#pragma once

#include <cstdint>
#include <string_view>

namespace assetgen {

// Every colour, seed and stream serial derives from a hash of a name, so the
// tree does not depend on generation order or on the thread that made a file.
inline uint64_t hashOf(std::string_view text, uint64_t seed = 1469598103934665603ull) {
  uint64_t h = seed;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Small seeded generator for noise; fixed algorithm, so output never depends
// on the standard library's distributions.
class SeededNoise {
 public:
  explicit SeededNoise(uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  // Uniform in [-1, 1).
  float next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<float>((state_ >> 40) & 0xFFFFFF) / 8388608.0f - 1.0f;
  }

 private:
  uint64_t state_;
};

}  // namespace assetgen

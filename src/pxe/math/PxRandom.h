#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace pxe {

// The engine's deterministic generator: Park-Miller (Lehmer) with multiplier
// 48271 modulo 2^31 - 1. Every draw advances the state once, so a starting
// seed fixes the whole sequence.
//
// `int` and `float` are C++ keywords; the draws are named int_ and float_.
class PxRandom {
 public:
  static constexpr double MODULUS = 2147483647.0;
  static constexpr double MULTIPLIER = 48271.0;
  static constexpr int32_t MAX_SEED = 2147483646;  // the state is never 0 nor the modulus

  // The platform's uniform random number in [0, 1), used to seed without a
  // seed. Tests replace it.
  static std::function<double()>& platformRandom();

  // Seeded from the platform's random number.
  PxRandom();
  // A seed outside [1, 2147483646] is bounded into it.
  explicit PxRandom(double seed);

  int32_t initialSeed() const { return initialSeed_; }
  double internalSeed() const { return internalSeed_; }
  // Restarts the sequence from a new seed (both seeds, bounded).
  int32_t set_initialSeed(double seed);
  // Moves the current state without changing the initial seed (bounded).
  double set_internalSeed(double seed);
  // Restarts from a seed made of a uniform number in [0, 1): the platform's
  // when none is given. Returns the new seed.
  int32_t resetInitialSeed();
  int32_t resetInitialSeed(double unitRandom);

  // A float in [min, max) over the ordered bounds (min when they are equal).
  // Values in `excludes` are drawn again; a list that leaves nothing free
  // gives up after a bounded number of draws and returns the last one.
  double float_(double min = 0, double max = 1, const std::vector<double>& excludes = {});
  // A whole number between the bounds, both included, in either order. Values
  // in `excludes` are drawn again; a list that covers every value is ignored.
  int32_t int_(int32_t min = 0, int32_t max = 2147483647, const std::vector<int32_t>& excludes = {});
  // True with `chance` percent: float_(0, 100) < chance.
  bool bool_(double chance = 50);
  // 1 with `chance` percent, else -1.
  int32_t sign(double chance = 50);
  // An index into weights, each with probability proportional to its weight
  // (0 for an empty list).
  int32_t weightedPick(const std::vector<double>& weights);

  // An element between startIndex and endIndex (both included, in either
  // order, clamped to the array; endIndex defaults to the last) picked by
  // weight (no weights: equal chances). Null for an empty array.
  template <class T>
  const T* getObject(const std::vector<T>& objects, const std::vector<double>& weights = {}, int32_t startIndex = 0,
                     std::optional<int32_t> endIndex = std::nullopt) {
    std::optional<size_t> i = pickIndex(objects.size(), weights, startIndex, endIndex);
    return i ? &objects[*i] : nullptr;
  }

  // Shuffles in place (Fisher-Yates on int_).
  template <class T>
  void shuffle(std::vector<T>& array) {
    for (size_t i = array.size(); i > 1; --i) {
      size_t j = static_cast<size_t>(int_(0, static_cast<int32_t>(i - 1)));
      std::swap(array[i - 1], array[j]);
    }
  }

 private:
  static int32_t boundSeed(double seed);
  // Advances the state and returns it.
  double step();
  std::optional<size_t> pickIndex(size_t count, const std::vector<double>& weights, int32_t startIndex,
                                  std::optional<int32_t> endIndex);

  int32_t initialSeed_ = 1;
  double internalSeed_ = 1;
  // The weights of the last getObject range, reused between calls.
  std::vector<double> weightHelper_;
};

}  // namespace pxe

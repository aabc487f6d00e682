/*
 * Turns one multiplicative recurrence into floats, integers, coin flips and weighted picks. Draws
 * end in step(), which replaces internalSeed_ with its successor, so the order and number of calls
 * decide what follows. bool_, sign and weightedPick go through float_, and pickIndex through
 * weightedPick. Equal bounds return early and leave the state where it was. Seeds pass through
 * boundSeed first, because a state of 0 would stay 0 for ever.
 */
#include "pxe/math/PxRandom.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

namespace pxe {

std::function<double()>& PxRandom::platformRandom() {
  // A function-local static: generators made during static initialisation
  // elsewhere still find it ready.
  static std::function<double()> source = [] {
    static std::mt19937_64 engine{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
  };
  return source;
}

PxRandom::PxRandom() { resetInitialSeed(); }

PxRandom::PxRandom(double seed) { set_initialSeed(seed); }

// The comparisons come before the cast because converting an out-of-range double to int32_t is
// undefined. Fractions are dropped: 7.9 gives 7.
int32_t PxRandom::boundSeed(double seed) {
  if (!(seed >= 1)) return 1;  // also NaN
  if (seed >= MAX_SEED) return MAX_SEED;
  return static_cast<int32_t>(seed);
}

int32_t PxRandom::set_initialSeed(double seed) {
  initialSeed_ = boundSeed(seed);
  internalSeed_ = initialSeed_;
  return initialSeed_;
}

double PxRandom::set_internalSeed(double seed) { return internalSeed_ = boundSeed(seed); }

int32_t PxRandom::resetInitialSeed() {
  const auto& source = platformRandom();
  // Calling an empty std::function would throw, so 0.0 stands in and is bounded to seed 1.
  return resetInitialSeed(source ? source() : 0.0);
}

int32_t PxRandom::resetInitialSeed(double unitRandom) {
  return set_initialSeed(std::trunc(unitRandom * MODULUS));
}

double PxRandom::step() {
  // Exact in doubles: the product stays below 2^47.
  internalSeed_ = std::fmod(internalSeed_ * MULTIPLIER, MODULUS);
  return internalSeed_;
}

double PxRandom::float_(double min, double max, const std::vector<double>& excludes) {
  if (min == 0 && max == 1 && excludes.empty()) return step() / MODULUS;
  if (min == max) return min;
  if (min > max) {
    // Exchanged by sums, as the generator always has (the floating result is
    // part of its sequence).
    double s = min + max;
    max = s - max;
    min = s - max;
  }
  if (excludes.empty()) return step() / MODULUS * (max - min) + min;
  // A list can leave no reachable value free (a span of a few ulps); stop
  // after a bound instead of drawing for ever.
  const size_t limit = 100000 + 100 * excludes.size();
  double r = 0;
  for (size_t attempt = 0; attempt < limit; ++attempt) {
    r = step() / MODULUS * (max - min) + min;
    if (std::find(excludes.begin(), excludes.end(), r) == excludes.end()) return r;
  }
  return r;
}

int32_t PxRandom::int_(int32_t min, int32_t max, const std::vector<int32_t>& excludes) {
  if (min == 0 && max == 2147483647 && excludes.empty()) return static_cast<int32_t>(step());
  if (min == max) return min;
  const int64_t lo = std::min(min, max);
  const int64_t hi = std::max(min, max);
  // 64-bit, so that the widest span does not overflow.
  const int64_t count = hi - lo + 1;
  // Floor rather than a plain cast, for negative ranges: with bounds -2 and 0, a fraction of 0.1
  // gives -1.7 and so -2, where truncation would give -1.
  auto draw = [&] { return static_cast<int32_t>(std::floor(step() / MODULUS * static_cast<double>(count) + lo)); };
  if (excludes.empty()) return draw();
  // A list shorter than the range cannot cover it. The set drops duplicates and outsiders: for 1
  // to 3, {1, 1, 2} covers two values and 3 stays free. With nothing free, the loop below would
  // never end.
  if (static_cast<int64_t>(excludes.size()) >= count) {
    std::set<int32_t> covered;
    for (int32_t e : excludes)
      if (e >= lo && e <= hi) covered.insert(e);
    if (static_cast<int64_t>(covered.size()) == count) return draw();  // nothing is free
  }
  int32_t r;
  do {
    r = draw();
  } while (std::find(excludes.begin(), excludes.end(), r) != excludes.end());
  return r;
}

// Draws lie strictly between 0 and 100, so a chance of 0 is never true and 100 always is.
bool PxRandom::bool_(double chance) { return float_(0, 100) < chance; }

int32_t PxRandom::sign(double chance) { return bool_(chance) ? 1 : -1; }

int32_t PxRandom::weightedPick(const std::vector<double>& weights) {
  double total = 0;
  for (double w : weights) total += w;
  // For weights {1, 2, 1} and r = 2.5, the first is not above r, r becomes 1.5, and 2 is above it:
  // index 1. The strict comparison passes over zero weights.
  double r = float_(0, total);
  for (size_t i = 0; i < weights.size(); ++i) {
    if (weights[i] > r) return static_cast<int32_t>(i);
    r -= weights[i];
  }
  return 0;
}

std::optional<size_t> PxRandom::pickIndex(size_t count, const std::vector<double>& weights, int32_t startIndex,
                                          std::optional<int32_t> endIndex) {
  if (count == 0) return std::nullopt;
  const int64_t last = static_cast<int64_t>(count) - 1;
  const size_t weightCount = weights.empty() ? count : weights.size();
  int64_t start = std::clamp<int64_t>(startIndex, 0, last);
  int64_t end = std::clamp<int64_t>(endIndex.value_or(static_cast<int32_t>(last)), 0, last);
  if (end < start) std::swap(start, end);
  if (end > static_cast<int64_t>(weightCount) - 1) end = static_cast<int64_t>(weightCount) - 1;
  weightHelper_.clear();
  for (int64_t i = start; i <= end; ++i)
    weightHelper_.push_back(weights.empty() ? 1.0
                                            : (static_cast<size_t>(i) < weights.size() ? weights[i] : 0.0));
  // weightedPick counts from the start of the copied range; adding start gives the index in the
  // whole array.
  size_t i = static_cast<size_t>(start + weightedPick(weightHelper_));
  if (i >= count) return std::nullopt;
  return i;
}

}  // namespace pxe

#pragma once

#include <limits>
#include <type_traits>

namespace kit {

// A double as a whole number of T: truncated toward zero as a cast is, held
// at T's ends when it lies past them, and `ifNaN` for NaN. A cast of a value
// T cannot hold is undefined behaviour (and in practice INT_MIN, whatever
// the sign), so a number from a file or a script, or one worked out from
// it, goes through here on its way to a count, a size or a position.
template <typename T>
constexpr T wholeNumber(double value, T ifNaN = 0) {
  static_assert(std::is_integral_v<T>);
  using Limits = std::numeric_limits<T>;
  if (value != value) return ifNaN;
  // T's maximum plus one, a power of two a double holds exactly; T's
  // minimum is 0 or minus a power of two, which it holds too.
  constexpr double past = (double(Limits::max() / 2) + 1) * 2;
  if (value >= past) return Limits::max();
  if (value <= double(Limits::min())) return Limits::min();
  return static_cast<T>(value);
}

}  // namespace kit

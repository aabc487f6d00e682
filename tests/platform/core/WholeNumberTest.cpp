/*
 * Checks the conversion of doubles to whole numbers of three widths: the fraction is cut off, a
 * value beyond the type's range gives the nearer end, and NaN gives zero or the fallback passed
 * in. One table drives all three types, so a row shows where the narrow ones stop and the wide one
 * goes on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/WholeNumber.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each end at its edge and one past, the values no whole number is, and the
// fractions a cast truncates.
TEST(WholeNumber, TruncatesLikeACastAndHoldsAtTheEnds) {
  struct Case {
    double value;
    int32_t int32;
    int64_t int64;
    uint8_t uint8;
  };
  constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
  const Case cases[] = {
      {0, 0, 0, 0},
      {-0.0, 0, 0, 0},
      {2.9, 2, 2, 2},
      {-2.9, -2, -2, 0},
      {255, 255, 255, 255},
      {256, 256, 256, 255},
      {2147483647.0, kMax32, 2147483647, 255},
      {2147483647.5, kMax32, 2147483647, 255},
      {2147483648.0, kMax32, 2147483648, 255},
      {-2147483648.0, kMin32, -2147483648LL, 0},
      {-2147483649.0, kMin32, -2147483649LL, 0},
      {9223372036854774784.0, kMax32, 9223372036854774784LL, 255},  // the last double below 2^63
      {9223372036854775808.0, kMax32, kMax64, 255},                  // 2^63
      {-9223372036854775808.0, kMin32, kMin64, 0},
      {-9223372036854777856.0, kMin32, kMin64, 0},  // the first double below -2^63
      {1e308, kMax32, kMax64, 255},
      {-1e308, kMin32, kMin64, 0},
      {kInf, kMax32, kMax64, 255},
      {-kInf, kMin32, kMin64, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(kit::wholeNumber<int32_t>(c.value), c.int32);
    EXPECT_EQ(kit::wholeNumber<int64_t>(c.value), c.int64);
    EXPECT_EQ(kit::wholeNumber<uint8_t>(c.value), c.uint8);
  }
  // NaN lies beyond neither end, so it is checked apart from the table; the second argument
  // replaces the default of 0.
  EXPECT_EQ(kit::wholeNumber<int32_t>(kNaN), 0);
  EXPECT_EQ(kit::wholeNumber<int32_t>(kNaN, -1), -1);
  EXPECT_EQ(kit::wholeNumber<int64_t>(-kNaN, 7), 7);
  // 3e9 is above 2147483647, and a plain cast of it would be undefined behaviour, which a constant
  // expression may not contain.
  static_assert(kit::wholeNumber<int32_t>(3e9) == kMax32, "usable in constant expressions");
}

}  // namespace

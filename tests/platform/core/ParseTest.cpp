/*
 * Runs tables of text through the integer and float parsers, and of doubles through the number
 * formatter. Both parsers skip leading whitespace, take the longest number at the front and ignore
 * what follows it. They differ in how they say there was none: the integer parser returns an empty
 * optional, the float parser NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "platform/core/Parse.h"

namespace {

struct IntCase {
  std::string text;
  std::optional<int> expected;
};

TEST(Parse, IntegerTable) {
  // Decimal values outside int stop at the nearest limit, while hex keeps its low 32 bits as a
  // signed pattern: 0xFFFF0000 is 4294901760, less 4294967296 gives -65536. A prefix with no hex
  // digit after it is no number, not the 0 before the x.
  const IntCase cases[] = {
      {"12", 12},
      {"  \t\n42", 42},
      {"-7", -7},
      {"+7", 7},
      {"12abc", 12},
      {"12b", 12},
      {"2.9", 2},
      {"007", 7},
      {"0x1A", 26},
      {"0X1a", 26},
      {"0xfFz", 255},
      {"-0x10", -16},
      {" 0x10", 16},
      {"0xFFFF0000", -65536},  // colours keep their bit pattern
      {"0xFFFFFFFF", -1},
      {"0x123456789", 0x23456789},  // low 32 bits
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"-2147483648", std::numeric_limits<int>::min()},
      {"99999999999999999999999", 2147483647},
      {"-99999999999999999999999", std::numeric_limits<int>::min()},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"- 1", std::nullopt},
      {"0x", std::nullopt},
      {"0xg", std::nullopt},
      {"x12", std::nullopt},
      {".5", std::nullopt},
      {"1 2", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::parseInt(c.text), c.expected) << '"' << c.text << '"';
}

struct FloatCase {
  std::string text;
  double expected;  // NaN means "no number"
};

TEST(Parse, FloatTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // An exponent without digits is dropped, so "1e+" gives 1. Hex is not read here: "0x10" stops at
  // the x and gives 0, where parseInt gives 16.
  const FloatCase cases[] = {
      {"12", 12},
      {"  -3.25", -3.25},
      {"+4", 4},
      {".5", 0.5},
      {"5.", 5},
      {"-.5", -0.5},
      {"1e3", 1000},
      {"1E-2", 0.01},
      {"2.5e+2px", 250},
      {"1e", 1},
      {"1e+", 1},
      {"3.5.2", 3.5},
      {"12abc", 12},
      {"0x10", 0},
      {"\r\n 7", 7},
      {"1e999", inf},
      {"-1e999", -inf},
      {"1e-999", 0},
      {"0.000e99999", 0},
      {"", nan},
      {" ", nan},
      {".", nan},
      {"-", nan},
      {"e5", nan},
      {"abc", nan},
      {"nan", nan},
      {"inf", nan},
  };
  for (const auto& c : cases) {
    double v = kit::parseFloat(c.text);
    // NaN equals nothing, itself included, so these rows need their own check.
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(v)) << '"' << c.text << "\" gave " << v;
    else
      EXPECT_DOUBLE_EQ(v, c.expected) << '"' << c.text << '"';
  }
}

TEST(NumberText, FifteenDigitsNoTrailingZerosAndWordsForWhatIsNotFinite) {
  const double inf = std::numeric_limits<double>::infinity();
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is stored as about
  // 0.30000000000000004 and shows as 0.3.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {166, "166"},
      {-166, "-166"},
      {0, "0"},
      {0.1 + 0.2, "0.3"},
      {95.5, "95.5"},
      {1.0 / 3.0, "0.333333333333333"},
      {123456789012345678.0, "1.23456789012346e+17"},
      {1e-7, "1e-07"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {inf, "Infinity"},
      {-inf, "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::numberText(c.value), c.text) << c.value;
}

}  // namespace

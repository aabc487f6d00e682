/*
 * Reads numbers from the front of loosely written text and turns doubles back into text. Both
 * readers skip blanks and the sign through the same helper and apply the sign last. parseInt
 * builds its value digit by digit, while parseFloat only finds where the number ends and leaves
 * the conversion to std::from_chars. When that reports a value out of range, outOfRange tells
 * overflow from underflow.
 */
#include "platform/core/Parse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace kit {
namespace {

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Skips blanks and one sign; returns true when the sign was '-'.
bool skipBlanksAndSign(std::string_view text, size_t& i) {
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  return negative;
}

// The value of a number that does not fit a double: an infinity when its
// decimal order is positive, otherwise it underflowed to zero.
double outOfRange(std::string_view number) {
  size_t e = number.find_first_of("eE");
  std::string_view mantissa = number.substr(0, e);
  long order = 0;
  size_t point = mantissa.find('.');
  std::string_view whole = mantissa.substr(0, point);
  size_t firstNonZero = whole.find_first_not_of('0');
  if (firstNonZero != std::string_view::npos) {
    // Digits before the point, leading zeros aside: "1e400" gives 1 here and 401 with its
    // exponent, so it is an infinity.
    order = static_cast<long>(whole.size() - firstNonZero);
  } else if (point != std::string_view::npos) {
    std::string_view fraction = mantissa.substr(point + 1);
    size_t nz = fraction.find_first_not_of('0');
    // Zeros after the point count downwards: "0.001e-400" gives -2, then -402, so it is zero.
    order = -static_cast<long>(nz == std::string_view::npos ? fraction.size() : nz);
  }
  if (e != std::string_view::npos) {
    long exponent = std::strtol(std::string(number.substr(e + 1)).c_str(), nullptr, 10);
    // Without the clamp, adding to a saturated exponent could overflow.
    order += std::clamp(exponent, -100000L, 100000L);  // strtol saturates at the long range
  }
  return order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

std::optional<int> parseInt(std::string_view text) {
  size_t i = 0;
  bool negative = skipBlanksAndSign(text, i);

  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    i += 2;
    uint32_t bits = 0;
    bool any = false;
    for (int v; i < text.size() && (v = hexValue(text[i])) >= 0; ++i) {
      // Unsigned shifting drops the high digits: "0x1FFFFFFFF" keeps 0xFFFFFFFF, which returns as
      // -1.
      bits = (bits << 4) | static_cast<uint32_t>(v);
      any = true;
    }
    if (!any) return std::nullopt;
    // Unsigned negation wraps without overflow: "-0x10" becomes 0xFFFFFFF0, which is -16.
    if (negative) bits = 0u - bits;
    return static_cast<int32_t>(bits);
  }

  // Accumulate the magnitude, stopping early once it is past any 32-bit value.
  constexpr int64_t kCap = int64_t{1} << 32;
  int64_t magnitude = 0;
  bool any = false;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    // The test comes before the multiplication, so the magnitude stays far below the 64-bit limit.
    // "99999999999" stops growing at 9999999999, which is enough to saturate below; the digits
    // left are only skipped.
    if (magnitude < kCap) magnitude = magnitude * 10 + (text[i] - '0');
    any = true;
  }
  if (!any) return std::nullopt;
  int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int>(value);
}

double parseFloat(std::string_view text) {
  size_t i = 0;
  bool negative = skipBlanksAndSign(text, i);
  // The number starts after the sign because std::from_chars does not accept a leading '+'.
  size_t start = i;

  size_t digits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
  }
  if (digits == 0) return std::numeric_limits<double>::quiet_NaN();

  // The exponent belongs to the number only when it has at least one digit.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // A second index looks ahead, and the first moves only once a digit is found, so "1e+" is cut
    // back to "1".
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) ++j;
      i = j;
    }
  }

  std::string_view number = text.substr(start, i - start);
  double value = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // std::from_chars leaves the value untouched in this case, so it has to be worked out
  // separately.
  if (ec == std::errc::result_out_of_range) value = outOfRange(number);
  return negative ? -value : value;
}

std::string numberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[40];
  // Fifteen digits hide binary rounding noise, and the longest result, sign and exponent included,
  // fits the buffer.
  std::snprintf(buf, sizeof buf, "%.15g", value);
  return buf;
}

}  // namespace kit

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kit {

// Lenient number reading for data files written by hand (atlas descriptions,
// frame names such as "idle0012.png"). Both functions read a number from the
// start of the text and ignore whatever follows it; neither ever throws.
//
// Common rules:
//  - White space before the number (codes 9 to 13 and 32) is skipped.
//  - One sign, '+' or '-', may come next.
//  - Reading stops at the first character that cannot continue the number;
//    the rest of the text is ignored ("12abc" reads 12).

// Integer reading:
//  - After the sign, "0x" or "0X" switches to hexadecimal digits (either case);
//    otherwise decimal digits are read. "2.9" reads 2.
//  - No digit at all ("", "abc", "-", "0x") gives no number.
//  - Hexadecimal values keep their low 32 bits, so colours written as
//    "0xFFFF0000" read as the same bit pattern (-65536); decimal values beyond
//    the 32-bit range saturate at its ends.
std::optional<int> parseInt(std::string_view text);

// Floating-point reading:
//  - A decimal number: digits with an optional fraction (".5", "5." and "5.25"
//    are all numbers), then an optional exponent "e" or "E" with an optional
//    sign and at least one digit (an incomplete exponent is ignored: "1e" is 1).
//  - No digit in the mantissa ("", ".", "-", "abc", "e5") gives NaN.
//  - Hexadecimal is not read: "0x10" reads 0.
//  - A value beyond the double range reads as an infinity of its sign.
double parseFloat(std::string_view text);

// A number as the game's texts write it: up to 15 significant digits, no
// trailing zeros, a whole value without a decimal point (0.30000000000000004
// is "0.3", 166 is "166", 1e20 is "1e+20"); "NaN", "Infinity" and
// "-Infinity" for the values that are not finite, as dynamic values write
// them.
std::string numberText(double value);

}  // namespace kit

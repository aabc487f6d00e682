#pragma once

#include <string>

#include "platform/core/Value.h"

namespace game {

// What a stored option may hold. The save slot is outside data (a hand
// edit, a copy from another machine, a half-written disk), so every option
// is checked against its range where it is read; the options screens step
// within the same ranges, so a value they store always reads back as it is.
struct OptionRange {
  enum class Kind {
    TRUTH,    // true or false (also 0 or 1, as numbers)
    NUMBER,   // a finite number from `low` to `high`
    WHOLE,    // a whole number from `low` to `high`
    TEXT,     // a text of at most `high` bytes
    ADDRESS,  // 0 (none drawn yet) or a dotted text of at most `high` bytes
  };
  Kind kind = Kind::TRUTH;
  double low = 0;
  double high = 0;

  static constexpr OptionRange truth() { return {Kind::TRUTH, 0, 1}; }
  static constexpr OptionRange number(double low, double high) { return {Kind::NUMBER, low, high}; }
  static constexpr OptionRange whole(double low, double high) { return {Kind::WHOLE, low, high}; }
  static constexpr OptionRange text(double maxBytes) { return {Kind::TEXT, 0, maxBytes}; }
  static constexpr OptionRange address(double maxBytes) { return {Kind::ADDRESS, 0, maxBytes}; }

  bool admits(const kit::Value& value) const;
  // A number brought within the range (NaN reads as `low`); for screens
  // that step a value.
  double clamp(double value) const;
  // The range in words, for the line that reports a refused value.
  std::string describe() const;
};

// A stored value in words for a log line: numbers as the slot writes them,
// texts quoted and cut short.
std::string describeStored(const kit::Value& value);

}  // namespace game

/*
 * Decides whether a stored value fits an option's range, and puts ranges and values into words for
 * log lines. The kind selects the test, and low and high serve as number bounds or, for texts,
 * high as a byte limit. admits only judges a value, while clamp changes one.
 */
#include "game/settings/OptionRange.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Parse.h"

namespace game {

namespace {

bool within(double x, double low, double high) { return x >= low && x <= high; }

// An empty text passes, since all_of holds when there are no characters to test.
bool isDottedText(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

}  // namespace

bool OptionRange::admits(const kit::Value& value) const {
  switch (kind) {
    case Kind::TRUTH:
      // Numbers count only when exactly 0 or 1, so 2 is refused rather than read as true.
      return value.isBool() || (value.isNumber() && (value.asFloat() == 0 || value.asFloat() == 1));
    case Kind::NUMBER:
      // NaN fails both comparisons.
      return value.isNumber() && within(value.asFloat(), low, high);
    case Kind::WHOLE: {
      if (!value.isNumber()) return false;
      const double x = value.asFloat();
      // 3.5 truncates to 3 and is refused, while 3.0 passes even when stored as a float.
      return within(x, low, high) && std::trunc(x) == x;
    }
    case Kind::TEXT:
      return value.isString() && value.stringRef().size() <= high;
    case Kind::ADDRESS:
      if (value.isNumber()) return value.asFloat() == 0;
      return value.isString() && value.stringRef().size() <= high && isDottedText(value.stringRef());
  }
  return false;
}

// NaN is tested first because std::clamp would hand it back unchanged, both of its comparisons
// being false. With bounds 1 and 20, 25 gives 20 and NaN gives 1.
double OptionRange::clamp(double value) const { return std::isnan(value) ? low : std::clamp(value, low, high); }

std::string OptionRange::describe() const {
  const std::string from = kit::numberText(low), to = kit::numberText(high);
  switch (kind) {
    case Kind::TRUTH: return "true or false";
    case Kind::NUMBER: return "a number from " + from + " to " + to;
    case Kind::WHOLE: return "a whole number from " + from + " to " + to;
    case Kind::TEXT: return "a text of at most " + to + " bytes";
    case Kind::ADDRESS: return "0 or a text of digits and dots of at most " + to + " bytes";
  }
  return {};
}

std::string describeStored(const kit::Value& value) {
  switch (value.type()) {
    case kit::Value::Type::Null: return "null";
    case kit::Value::Type::Bool: return value.asBool() ? "true" : "false";
    case kit::Value::Type::Int: return std::to_string(value.asInt());
    case kit::Value::Type::Float: return kit::numberText(value.asFloat());
    case kit::Value::Type::String: return "the text \"" + kit::logQuote(value.stringRef()) + "\"";
    case kit::Value::Type::Array: return "a list";
    case kit::Value::Type::Map: return "a map";
    default: return "a value of another kind";
  }
}

}  // namespace game

/*
 * Reads, compares, copies and prints dynamic values, and converts them to and from JSON. Parsing
 * is driven by events: the JSON library calls ValueBuilder, which counts each value, keeps the
 * open containers on a stack and hands each finished value to its parent. Writing goes the other
 * way, through a JSON tree built by toJson. Arrays and maps are held by shared pointer, so plain
 * equality compares identity while deepEquals and deepCopy walk the content. These walks, asString
 * and toJson recurse once per level, so the values must not contain themselves.
 */
#include "platform/core/Value.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/Object.h"

namespace kit {

bool Value::asBool(bool fallback) const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(v_);
    case Type::Int: return std::get<int32_t>(v_) != 0;
    // NaN is unequal to zero and so reads as true.
    case Type::Float: return std::get<double>(v_) != 0.0;
    default: return fallback;
  }
}

int32_t Value::asInt(int32_t fallback) const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Type::Int: return std::get<int32_t>(v_);
    case Type::Float: {
      double d = std::get<double>(v_);
      if (!std::isfinite(d)) return fallback;
      // Converting a double outside the target range is undefined, so both ends are settled before
      // the cast. The cast then drops the fraction toward zero: -2.9 reads as -2.
      if (d >= 2147483647.0) return 2147483647;
      if (d <= -2147483648.0) return -2147483647 - 1;
      return static_cast<int32_t>(d);
    }
    default: return fallback;
  }
}

double Value::asFloat(double fallback) const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1.0 : 0.0;
    case Type::Int: return std::get<int32_t>(v_);
    case Type::Float: return std::get<double>(v_);
    default: return fallback;
  }
}

namespace {
std::string floatText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  // Whole values are handled first because the loop below would settle for "1e+05" for 100000.
  if (d == std::floor(d) && std::fabs(d) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    return buf;
  }
  // Shortest text that reads back to the same double.
  char buf[32];
  // 0.1 is done at one digit, while 0.30000000000000004 needs all 17, which are enough to identify
  // any double.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  return buf;
}
}  // namespace

std::string Value::asString() const {
  switch (type()) {
    case Type::Null: return "null";
    case Type::Bool: return std::get<bool>(v_) ? "true" : "false";
    case Type::Int: return std::to_string(std::get<int32_t>(v_));
    case Type::Float: return floatText(std::get<double>(v_));
    case Type::String: return std::get<std::string>(v_);
    // The converting constructors turn a null pointer into Null, so they never store an Object,
    // Array or Map without something behind it.
    case Type::Object: return std::get<std::shared_ptr<Object>>(v_)->toString();
    case Type::Array: {
      std::string out = "[";
      const auto& a = *std::get<std::shared_ptr<ValueArray>>(v_);
      for (size_t i = 0; i < a.size(); ++i) {
        if (i) out += ",";
        // Strings go in without quotes, so this is text for display and not JSON: an array of "a"
        // and "b" gives [a,b].
        out += a[i].asString();
      }
      return out + "]";
    }
    case Type::Map: {
      std::string out = "{";
      bool first = true;
      // The map is ordered, so keys come out sorted whatever the order they were set in.
      for (const auto& [k, v] : *std::get<std::shared_ptr<ValueMap>>(v_)) {
        if (!first) out += ", ";
        first = false;
        out += k + " : " + v.asString();
      }
      return out + "}";
    }
    case Type::Function: return "<function>";
  }
  return "";
}

const std::string& Value::stringRef() const {
  // Gives the reference something lasting to point at when there is no string. Otherwise it points
  // into this value and holds only until that changes.
  static const std::string empty;
  return isString() ? std::get<std::string>(v_) : empty;
}

std::shared_ptr<Object> Value::asObject() const {
  return isObject() ? std::get<std::shared_ptr<Object>>(v_) : nullptr;
}
std::shared_ptr<ValueArray> Value::asArray() const {
  return isArray() ? std::get<std::shared_ptr<ValueArray>>(v_) : nullptr;
}
std::shared_ptr<ValueMap> Value::asMap() const {
  return isMap() ? std::get<std::shared_ptr<ValueMap>>(v_) : nullptr;
}
const ValueFunction* Value::asFunction() const {
  // The pointer is borrowed: it stays good only while some Value still holds the function.
  return isFunction() ? std::get<std::shared_ptr<ValueFunction>>(v_).get() : nullptr;
}

Value Value::get(const std::string& key) const {
  if (!isMap()) return {};
  const auto& m = *std::get<std::shared_ptr<ValueMap>>(v_);
  auto it = m.find(key);
  // The copy still shares its container, so changing a nested array obtained here changes the
  // original.
  return it == m.end() ? Value() : it->second;
}

bool Value::has(const std::string& key) const {
  return isMap() && std::get<std::shared_ptr<ValueMap>>(v_)->count(key) > 0;
}

void Value::set(const std::string& key, Value v) {
  // A null value gets a map of its own. An existing map is written in place, so every Value
  // sharing it sees the new key, and any other type ignores the call.
  if (isNull()) *this = Value::map();
  if (!isMap()) return;
  (*std::get<std::shared_ptr<ValueMap>>(v_))[key] = std::move(v);
}

Value Value::operator()(const std::vector<Value>& args) const {
  if (const ValueFunction* f = asFunction()) return (*f)(args);
  return {};
}

bool Value::operator==(const Value& other) const {
  if (isNumber() && other.isNumber()) {
    if (isInt() && other.isInt()) return asInt() == other.asInt();
    // A double holds every 32-bit integer exactly, so Int 2 equals Float 2.0 with no rounding. NaN
    // equals nothing, itself included.
    return asFloat() == other.asFloat();
  }
  if (type() != other.type()) return false;
  switch (type()) {
    case Type::Null: return true;
    case Type::Bool: return std::get<bool>(v_) == std::get<bool>(other.v_);
    case Type::String: return std::get<std::string>(v_) == std::get<std::string>(other.v_);
    case Type::Object: return asObject() == other.asObject();
    case Type::Array: return asArray() == other.asArray();
    case Type::Map: return asMap() == other.asMap();
    case Type::Function:
      // std::function has no comparison of its contents, so two values are equal only when they
      // share one stored function.
      return std::get<std::shared_ptr<ValueFunction>>(v_) == std::get<std::shared_ptr<ValueFunction>>(other.v_);
    default: return false;
  }
}

bool Value::deepEquals(const Value& other) const {
  if (isArray() && other.isArray()) {
    const auto &a = *asArray(), &b = *other.asArray();
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!a[i].deepEquals(b[i])) return false;
    return true;
  }
  if (isMap() && other.isMap()) {
    const auto &a = *asMap(), &b = *other.asMap();
    // With equal sizes, finding each key of one map in the other proves that neither has extra
    // keys.
    if (a.size() != b.size()) return false;
    for (const auto& [k, v] : a) {
      auto it = b.find(k);
      if (it == b.end() || !v.deepEquals(it->second)) return false;
    }
    return true;
  }
  // Stricter than plain equality: Int 2 and Float 2.0 differ here, at any depth.
  if (isNumber() && other.isNumber() && isInt() != other.isInt()) return false;
  return *this == other;
}

namespace {

using nlohmann::json;

// JSON has no NaN or infinities; with tagging on they travel as {"__float__": "NaN"}.
constexpr const char* kFloatTag = "__float__";

std::optional<double> taggedFloat(const ValueMap& m) {
  // Only a map with this single key and one of the three exact spellings is converted; anything
  // else stays an ordinary map.
  if (m.size() != 1) return std::nullopt;
  auto it = m.find(kFloatTag);
  if (it == m.end() || !it->second.isString()) return std::nullopt;
  const std::string& s = it->second.stringRef();
  if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (s == "Infinity") return std::numeric_limits<double>::infinity();
  if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
  return std::nullopt;
}

// Builds the value while the parser reads, holding the open containers on a
// stack of its own: nothing recurses, however deep the text, and nesting past
// the limit stops the parse.
class ValueBuilder : public nlohmann::json_sax<json> {
 public:
  // The options are kept by reference and must outlive the builder. The counters get their full
  // size here and never grow, so open lists can point into them.
  explicit ValueBuilder(const JsonOptions& options) : options_(options), counted_(options.counts.size(), 0) {}

  Value result;
  std::string error;

  bool null() override { return put(Value()); }
  bool boolean(bool b) override { return put(Value(b)); }
  bool number_integer(number_integer_t n) override {
    if (n >= INT32_MIN && n <= INT32_MAX) return put(Value(static_cast<int32_t>(n)));
    return put(Value(static_cast<double>(n)));
  }
  bool number_unsigned(number_unsigned_t n) override {
    // The library reports integers without a minus sign here and negative ones through
    // number_integer. 3000000000 does not fit an Int and becomes a Float.
    if (n <= static_cast<number_unsigned_t>(INT32_MAX)) return put(Value(static_cast<int32_t>(n)));
    return put(Value(static_cast<double>(n)));
  }
  bool number_float(number_float_t d, const string_t&) override { return put(Value(d)); }
  bool string(string_t& s) override { return put(Value(std::move(s))); }
  bool binary(binary_t&) override { return put(Value()); }
  bool start_object(std::size_t) override { return open(Open{nullptr, std::make_shared<ValueMap>(), {}, nullptr}); }
  bool key(string_t& k) override {
    // Kept on the open map until its value arrives, which may be after a whole nested container
    // has been read.
    open_.back().key = std::move(k);
    return true;
  }
  bool end_object() override {
    // Taken off the stack before it is placed, so that the top is the parent it belongs to.
    Open done = std::move(open_.back());
    open_.pop_back();
    // The whole document stays a map: a slot's values may hold that one key.
    if (options_.tagNonFinite && !open_.empty())
      if (auto f = taggedFloat(*done.map)) return place(Value(*f));
    return place(Value(std::move(done.map)));
  }
  bool start_array(std::size_t) override {
    // Only a list directly under a map key is counted. In {"notes":[[1,2],[3]]} the count for
    // "notes" is 2: the inner lists are its elements, and their own numbers add nothing to it.
    const std::string* key = open_.empty() || !open_.back().map ? nullptr : &open_.back().key;
    return open(Open{std::make_shared<ValueArray>(), nullptr, {}, countFor(key)});
  }
  bool end_array() override {
    Open done = std::move(open_.back());
    open_.pop_back();
    return place(Value(std::move(done.array)));
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error = std::string("not valid JSON (") + e.what() + ")";
    return false;
  }

 private:
  struct Open {
    std::shared_ptr<ValueArray> array;
    std::shared_ptr<ValueMap> map;
    std::string key;
    size_t* counted;  // the count this list's elements add to, if any
  };

  // The count of the lists held under `key`, or null when none is kept.
  size_t* countFor(const std::string* key) {
    if (!key) return nullptr;
    for (size_t i = 0; i < options_.counts.size(); ++i)
      if (options_.counts[i].key == *key) return &counted_[i];
    return nullptr;
  }
  // Whether one more value stays within the counts.
  bool counts() {
    // Containers count as well as plain values, so [1,2] makes three.
    if (++values_ > options_.maxValues) {
      error = "more than " + std::to_string(options_.maxValues) + " values in all";
      return false;
    }
    if (open_.empty() || !open_.back().counted) return true;
    size_t& n = *open_.back().counted;
    // The open list holds only a pointer to its counter; the distance from the first counter gives
    // the index of the matching bound.
    const JsonOptions::Count& bound = options_.counts[static_cast<size_t>(&n - counted_.data())];
    if (++n <= bound.most) return true;
    error = std::to_string(n) + " " + bound.what + ", more than the " + std::to_string(bound.most) + " " +
            (bound.whose.empty() ? "allowed" : bound.whose);
    return false;
  }
  bool open(Open container) {
    if (!counts()) return false;
    // The size is taken before the new container is added: a limit of 2 accepts [[1]] and refuses
    // [[[1]]].
    if (static_cast<int>(open_.size()) >= options_.maxDepth) {
      error = "nested more than " + std::to_string(options_.maxDepth) + " levels deep";
      return false;
    }
    open_.push_back(std::move(container));
    return true;
  }
  // A closed list or record was counted when it opened.
  bool put(Value v) { return counts() && place(std::move(v)); }
  // Attaches a value to the innermost open container, or makes it the result when none is open. A
  // map entry written again under the same key replaces the earlier one.
  bool place(Value v) {
    if (open_.empty())
      result = std::move(v);
    else if (open_.back().map)
      (*open_.back().map)[open_.back().key] = std::move(v);
    else
      pushToArray(*open_.back().array, std::move(v));
    return true;
  }
  static void pushToArray(ValueArray& array, Value v) {
    // Room for a few at once: the arrays of a chart (one for each of its
    // thousands of notes) hold about six, and grew one step at a time.
    if (array.capacity() == 0) array.reserve(4);
    array.push_back(std::move(v));
  }

  const JsonOptions& options_;
  std::vector<Open> open_;
  std::vector<size_t> counted_;  // per entry of options_.counts
  size_t values_ = 0;
};

json toJson(const Value& v, const JsonOptions& options) {
  switch (v.type()) {
    case Value::Type::Bool: return v.asBool();
    case Value::Type::Int: return v.asInt();
    case Value::Type::Float: {
      double d = v.asFloat();
      // Without tagging, a NaN or infinity goes into the tree as it is, and the library writes it
      // as null.
      if (std::isfinite(d) || !options.tagNonFinite) return d;
      return json{{kFloatTag, std::isnan(d) ? "NaN" : (d > 0 ? "Infinity" : "-Infinity")}};
    }
    case Value::Type::String: return v.stringRef();
    case Value::Type::Array: {
      json out = json::array();
      // Children get the same options, so tagging applies at every depth.
      for (const Value& e : *v.asArray()) out.push_back(toJson(e, options));
      return out;
    }
    case Value::Type::Map: {
      json out = json::object();
      for (const auto& [k, e] : *v.asMap()) out[k] = toJson(e, options);
      return out;
    }
    default: return nullptr;  // null, and what JSON cannot hold
  }
}

}  // namespace

std::optional<Value> Value::parseJson(std::string_view text, std::string* error, const JsonOptions& options) {
  ValueBuilder builder(options);
  // False comes either from a syntax error or from the builder refusing a value; both leave their
  // message in the builder. Text left over after the first complete value is a syntax error too.
  if (!json::sax_parse(text, &builder)) {
    if (error) *error = builder.error.empty() ? "not valid JSON" : builder.error;
    return std::nullopt;
  }
  return std::move(builder.result);
}

std::string Value::toJsonText(int indent, const JsonOptions& options) const {
  // The false keeps characters beyond ASCII as they are instead of escaping them. The replace
  // handler matters because the library's default is to throw on invalid UTF-8.
  return toJson(*this, options).dump(indent, ' ', false, json::error_handler_t::replace);
}

Value Value::deepCopy() const {
  if (isArray()) {
    ValueArray a;
    // Each level gets a new container, so later changes to the copy's arrays and maps do not reach
    // the original.
    for (const auto& e : *asArray()) a.push_back(e.deepCopy());
    return Value(std::move(a));
  }
  if (isMap()) {
    ValueMap m;
    for (const auto& [k, v] : *asMap()) m[k] = v.deepCopy();
    return Value(std::move(m));
  }
  return *this;
}

}  // namespace kit

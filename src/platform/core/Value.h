#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace kit {

class Object;
class Value;

using ValueArray = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;
// A callable carried by value (script callbacks, listeners passed by name).
using ValueFunction = std::function<Value(const std::vector<Value>&)>;

// How values and JSON text map onto each other (Value::parseJson, toJsonText).
struct JsonOptions {
  // Arrays and objects nested deeper than this are refused as an error: a
  // damaged or hostile file must not exhaust the stack of whoever walks the
  // value afterwards.
  int maxDepth = 512;
  // JSON has no NaN or infinities. With this set such a Float is written as
  // {"__float__": "NaN"} ("Infinity", "-Infinity") and that form reads back
  // as the Float, except as the whole document, which stays a map; without
  // it they are written as null.
  bool tagNonFinite = false;
  // Counts a reader checks while the text is read, so that a file past them
  // stops the parse where it crosses the bound rather than being built whole
  // and refused afterwards: a file small on disk can hold millions of tiny
  // values, each far larger in memory than its text.
  // Every value of the document (numbers, texts, lists, records, nothing).
  size_t maxValues = SIZE_MAX;
  // The elements of the lists held under a key, summed over every list
  // under that key anywhere in the document ("notes" of every section).
  // An error says "20001 sections, more than the 20000 a chart may hold".
  struct Count {
    std::string key;
    size_t most;
    std::string what;   // the elements by name: "sections"
    std::string whose;  // the bound's holder: "a chart may hold"
  };
  std::vector<Count> counts{};
};

// The dynamic value of by-name access: null, Bool, Int (32-bit), Float
// (64-bit), String, an object reference, an array, a string map or a function.
// Arrays and maps are shared by reference, as dynamic containers are: a copy
// of a Value that holds an array sees the same elements.
class Value {
 public:
  enum class Type { Null, Bool, Int, Float, String, Object, Array, Map, Function };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  // Every integer type is stored as a 32-bit Int, every floating type as Float.
  template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
  Value(I i) : v_(static_cast<int32_t>(i)) {}
  template <class F, std::enable_if_t<std::is_floating_point_v<F>, int> = 0>
  Value(F f) : v_(static_cast<double>(f)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
  Value(std::shared_ptr<T> o) {
    if (o) v_ = std::static_pointer_cast<Object>(std::move(o));
  }
  Value(ValueArray a) : v_(std::make_shared<ValueArray>(std::move(a))) {}
  Value(ValueMap m) : v_(std::make_shared<ValueMap>(std::move(m))) {}
  Value(std::shared_ptr<ValueArray> a) {
    if (a) v_ = std::move(a);
  }
  Value(std::shared_ptr<ValueMap> m) {
    if (m) v_ = std::move(m);
  }
  Value(ValueFunction f) {
    if (f) v_ = std::make_shared<ValueFunction>(std::move(f));
  }

  static Value array() { return Value(ValueArray{}); }
  static Value map() { return Value(ValueMap{}); }

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNull() const { return type() == Type::Null; }
  bool isBool() const { return type() == Type::Bool; }
  bool isInt() const { return type() == Type::Int; }
  bool isFloat() const { return type() == Type::Float; }
  bool isNumber() const { return isInt() || isFloat(); }
  bool isString() const { return type() == Type::String; }
  bool isObject() const { return type() == Type::Object; }
  bool isArray() const { return type() == Type::Array; }
  bool isMap() const { return type() == Type::Map; }
  bool isFunction() const { return type() == Type::Function; }

  // Lenient readers: a value of another type gives the fallback
  // (numbers convert between Int and Float; Bool reads as 0/1).
  bool asBool(bool fallback = false) const;
  int32_t asInt(int32_t fallback = 0) const;
  double asFloat(double fallback = 0.0) const;
  std::string asString() const;  // the text form of any value
  const std::string& stringRef() const;  // empty string unless a String
  std::shared_ptr<Object> asObject() const;
  template <class T>
  std::shared_ptr<T> as() const {
    return std::dynamic_pointer_cast<T>(asObject());
  }
  std::shared_ptr<ValueArray> asArray() const;  // null unless an Array
  std::shared_ptr<ValueMap> asMap() const;      // null unless a Map
  const ValueFunction* asFunction() const;      // null unless a Function

  // Map access; `get` on a non-map or a missing key gives null.
  Value get(const std::string& key) const;
  bool has(const std::string& key) const;
  // Sets a key; turns a null value into a map first.
  void set(const std::string& key, Value v);

  // Calls a function value; null for any other value.
  Value operator()(const std::vector<Value>& args = {}) const;

  // Equality as dynamic values compare: numbers by value across Int and
  // Float, strings by content, objects, arrays and maps by identity.
  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }
  // Deep structural equality (arrays and maps by content).
  bool deepEquals(const Value& other) const;

  // The one conversion between values and JSON text. Integers and floats
  // stay apart: a JSON integer within 32 bits reads as Int, any other
  // integer (signed or unsigned, up to 64 bits) as the Float nearest it, a
  // number with a fraction or exponent as Float. Objects become maps
  // (the last of repeated keys wins). nullopt, with `error`, for a text that
  // is not JSON or nests deeper than the options allow.
  static std::optional<Value> parseJson(std::string_view text, std::string* error = nullptr,
                                        const JsonOptions& options = {});
  // The JSON text of the value, on one line when `indent` is negative,
  // else one member per line indented by that many blanks. Objects and
  // functions are written as null; text that is not valid UTF-8 has its bad
  // bytes replaced rather than failing the whole write.
  std::string toJsonText(int indent = -1, const JsonOptions& options = {}) const;
  // A deep copy of arrays and maps (objects and functions stay shared).
  Value deepCopy() const;

 private:
  std::variant<std::monostate, bool, int32_t, double, std::string, std::shared_ptr<Object>,
               std::shared_ptr<ValueArray>, std::shared_ptr<ValueMap>, std::shared_ptr<ValueFunction>>
      v_;
};

}  // namespace kit

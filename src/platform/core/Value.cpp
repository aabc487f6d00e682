#include "platform/core/Value.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/core/Object.h"

namespace kit {

bool Value::asBool(bool fallback) const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(v_);
    case Type::Int: return std::get<int32_t>(v_) != 0;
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
  if (d == std::floor(d) && std::fabs(d) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    return buf;
  }
  // Shortest text that reads back to the same double.
  char buf[32];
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
    case Type::Object: return std::get<std::shared_ptr<Object>>(v_)->toString();
    case Type::Array: {
      std::string out = "[";
      const auto& a = *std::get<std::shared_ptr<ValueArray>>(v_);
      for (size_t i = 0; i < a.size(); ++i) {
        if (i) out += ",";
        out += a[i].asString();
      }
      return out + "]";
    }
    case Type::Map: {
      std::string out = "{";
      bool first = true;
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
  return isFunction() ? std::get<std::shared_ptr<ValueFunction>>(v_).get() : nullptr;
}

Value Value::get(const std::string& key) const {
  if (!isMap()) return {};
  const auto& m = *std::get<std::shared_ptr<ValueMap>>(v_);
  auto it = m.find(key);
  return it == m.end() ? Value() : it->second;
}

bool Value::has(const std::string& key) const {
  return isMap() && std::get<std::shared_ptr<ValueMap>>(v_)->count(key) > 0;
}

void Value::set(const std::string& key, Value v) {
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
    if (a.size() != b.size()) return false;
    for (const auto& [k, v] : a) {
      auto it = b.find(k);
      if (it == b.end() || !v.deepEquals(it->second)) return false;
    }
    return true;
  }
  if (isNumber() && other.isNumber() && isInt() != other.isInt()) return false;
  return *this == other;
}

Value Value::fromJson(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::boolean: return Value(j.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: {
      // Integers beyond 32 bits keep their magnitude as Float.
      long long n = j.get<long long>();
      if (n >= INT32_MIN && n <= INT32_MAX) return Value(static_cast<int32_t>(n));
      return Value(static_cast<double>(n));
    }
    case nlohmann::json::value_t::number_float: return Value(j.get<double>());
    case nlohmann::json::value_t::string: return Value(j.get<std::string>());
    case nlohmann::json::value_t::array: {
      ValueArray a;
      a.reserve(j.size());
      for (const auto& e : j) a.push_back(fromJson(e));
      return Value(std::move(a));
    }
    case nlohmann::json::value_t::object: {
      ValueMap m;
      for (auto it = j.begin(); it != j.end(); ++it) m[it.key()] = fromJson(it.value());
      return Value(std::move(m));
    }
    default: return {};
  }
}

nlohmann::json Value::toJson() const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(v_);
    case Type::Int: return std::get<int32_t>(v_);
    case Type::Float: return std::get<double>(v_);
    case Type::String: return std::get<std::string>(v_);
    case Type::Array: {
      auto out = nlohmann::json::array();
      for (const auto& e : *asArray()) out.push_back(e.toJson());
      return out;
    }
    case Type::Map: {
      auto out = nlohmann::json::object();
      for (const auto& [k, v] : *asMap()) out[k] = v.toJson();
      return out;
    }
    default: return nullptr;
  }
}

Value Value::deepCopy() const {
  if (isArray()) {
    ValueArray a;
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

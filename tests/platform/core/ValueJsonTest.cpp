#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/core/Value.h"

namespace kit {
namespace {

using Type = Value::Type;

TEST(ValueJson, NumbersKeepTheirKindAndMagnitude) {
  const struct {
    const char* text;
    Type type;
    double number;
    const char* writtenBack;
  } cases[] = {
      {"0", Type::Int, 0, "0"},
      {"-7", Type::Int, -7, "-7"},
      {"2147483647", Type::Int, INT32_MAX, "2147483647"},
      {"-2147483648", Type::Int, INT32_MIN, "-2147483648"},
      // Past 32 bits an integer keeps its magnitude and sign as a Float.
      {"2147483648", Type::Float, 2147483648.0, "2147483648.0"},
      {"-2147483649", Type::Float, -2147483649.0, "-2147483649.0"},
      {"9223372036854775807", Type::Float, 9223372036854775807.0, "9.223372036854776e+18"},
      {"9223372036854775808", Type::Float, 9223372036854775808.0, "9.223372036854776e+18"},
      {"-9223372036854775808", Type::Float, -9223372036854775808.0, "-9.223372036854776e+18"},
      {"18446744073709551615", Type::Float, 18446744073709551615.0, "1.8446744073709552e+19"},
      // Beyond 64 bits the text is read as a floating number.
      {"123456789012345678901234567890", Type::Float, 1.2345678901234568e29, "1.2345678901234568e+29"},
      {"1.0", Type::Float, 1.0, "1.0"},
      {"-0.0", Type::Float, -0.0, "-0.0"},
      {"0.1", Type::Float, 0.1, "0.1"},
      {"1e2", Type::Float, 100.0, "100.0"},
      {"2.5E-3", Type::Float, 0.0025, "0.0025"},
      {"1e-320", Type::Float, 1e-320, "1e-320"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<Value> v = Value::parseJson(c.text);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type(), c.type);
    EXPECT_EQ(v->asFloat(), c.number);
    EXPECT_EQ(std::signbit(v->asFloat()), std::signbit(c.number));
    EXPECT_EQ(v->toJsonText(), c.writtenBack);
  }
}

TEST(ValueJson, NestedValuesRoundTrip) {
  const std::string text =
      R"({"a":[1,2.5,"three",null,true,[]],"b":{"c":{"d":[{"e":18446744073709551615}]},"empty":{}},)"
      R"("text":"zelvorin \"quoted\" \u00fcn\u00efcode","z":false})";
  std::optional<Value> v = Value::parseJson(text);
  ASSERT_TRUE(v);
  ASSERT_TRUE(v->isMap());
  const Value a = v->get("a");
  ASSERT_EQ(a.asArray()->size(), 6u);
  EXPECT_TRUE((*a.asArray())[0].isInt());
  EXPECT_TRUE((*a.asArray())[1].isFloat());
  EXPECT_EQ((*a.asArray())[2].stringRef(), "three");
  EXPECT_TRUE((*a.asArray())[3].isNull());
  EXPECT_TRUE((*a.asArray())[5].isArray());
  const Value e = (*v->get("b").get("c").get("d").asArray())[0].get("e");
  EXPECT_TRUE(e.isFloat());
  EXPECT_GT(e.asFloat(), 1.8e19);
  EXPECT_TRUE(v->get("b").get("empty").isMap());
  EXPECT_EQ(v->get("text").stringRef(), "zelvorin \"quoted\" \u00fcn\u00efcode");

  std::optional<Value> again = Value::parseJson(v->toJsonText(2));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->deepEquals(*v));
  EXPECT_EQ(again->toJsonText(), v->toJsonText());
}

TEST(ValueJson, RepeatedKeysKeepTheLast) {
  EXPECT_EQ(Value::parseJson(R"({"a":1,"a":"two"})")->get("a").stringRef(), "two");
}

TEST(ValueJson, BrokenOrTooDeepTextIsAnError) {
  const std::string tooDeep = std::string(200000, '[') + std::string(200000, ']');
  const struct {
    std::string text;
    int maxDepth;
    const char* errorHas;
  } cases[] = {
      {"", 512, "not valid JSON"},
      {"{", 512, "not valid JSON"},
      {"[1,]", 512, "not valid JSON"},
      {"{\"a\" 1}", 512, "not valid JSON"},
      {"1 2", 512, "not valid JSON"},
      {"NaN", 512, "not valid JSON"},
      {"'text'", 512, "not valid JSON"},
      {"[[[[1]]]]", 3, "nested more than 3 levels deep"},
      {R"({"a":{"b":{"c":{}}}})", 3, "nested more than 3 levels deep"},
      {tooDeep, 512, "nested more than 512 levels deep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    JsonOptions options;
    options.maxDepth = c.maxDepth;
    std::string error;
    EXPECT_FALSE(Value::parseJson(c.text, &error, options));
    EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
  }
  JsonOptions three;
  three.maxDepth = 3;
  EXPECT_TRUE(Value::parseJson("[[[1]]]", nullptr, three));
  EXPECT_TRUE(Value::parseJson("7", nullptr, JsonOptions{0, false}));
}

// The counts stop the parse where the text crosses them: each at its bound
// and one past it.
TEST(ValueJson, CountsStopTheTextAtTheirBound) {
  JsonOptions options;
  options.maxValues = 8;
  options.counts = {{"notes", 2, "sections", "a chart may hold"}, {"hits", 3, "hits", ""}};
  const struct {
    const char* text;
    const char* errorHas;  // null: read
  } cases[] = {
      // The values: the record, its list and six numbers are eight.
      {R"({"x": [1, 2, 3, 4, 5, 6]})", nullptr},
      {R"({"x": [1, 2, 3, 4, 5, 6, 7]})", "more than 8 values"},
      {R"({"x": [[[[[[[]]]]]]]})", nullptr},
      {R"({"x": [[[[[[[{}]]]]]]]})", "more than 8 values"},
      // A list under a counted key, and the same key's lists summed.
      {R"({"notes": [{}, {}]})", nullptr},
      {R"({"notes": [{}, {}, {}]})", "3 sections, more than the 2 a chart may hold"},
      {R"({"a": {"notes": [1]}, "b": {"notes": [2]}})", nullptr},
      {R"({"a": {"notes": [1]}, "b": {"notes": [2, 3]}})", "3 sections, more than the 2"},
      {R"({"hits": [1, 2, 3, 4]})", "4 hits, more than the 3 allowed"},
      {R"({"hits": [[1, 2]], "notes": []})", nullptr},
      // Only the elements of the key's own list count, not what they hold,
      // nor a list of another key or of none.
      {R"({"hits": [[1, 2, 3, 4]]})", nullptr},
      {R"([[1, 2], {"other": [1, 2]}])", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const bool read = Value::parseJson(c.text, &error, options).has_value();
    if (!c.errorHas) {
      EXPECT_TRUE(read) << error;
    } else {
      EXPECT_FALSE(read);
      EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
    }
  }
}

// A text of millions of tiny values stops at the bound: what was built up to
// it is all the parse takes.
TEST(ValueJson, ACountedTextStopsBeforeItIsBuiltWhole) {
  std::string text = "{\"notes\": [";
  for (int i = 0; i < 1000000; ++i) text += "{},";
  text += "{}]}";
  JsonOptions options;
  options.counts = {{"notes", 100, "sections", ""}};
  std::string error;
  EXPECT_FALSE(Value::parseJson(text, &error, options));
  EXPECT_NE(error.find("101 sections, more than the 100"), std::string::npos) << error;
  // Not read past the bound: a parse error after it is never reached.
  text.back() = '!';
  EXPECT_FALSE(Value::parseJson(text, &error, options));
  EXPECT_NE(error.find("101 sections, more than the 100"), std::string::npos) << error;
}

TEST(ValueJson, NonFiniteFloatsAreNullOrTagged) {
  const double inf = std::numeric_limits<double>::infinity();
  Value v = Value::map();
  v.set("nan", std::numeric_limits<double>::quiet_NaN());
  v.set("up", inf);
  v.set("down", Value(ValueArray{Value(-inf)}));
  EXPECT_EQ(v.toJsonText(), R"({"down":[null],"nan":null,"up":null})");

  JsonOptions tagged;
  tagged.tagNonFinite = true;
  const std::string text = v.toJsonText(-1, tagged);
  EXPECT_EQ(text, R"({"down":[{"__float__":"-Infinity"}],"nan":{"__float__":"NaN"},"up":{"__float__":"Infinity"}})");
  Value back = Value::parseJson(text, nullptr, tagged).value();
  EXPECT_TRUE(std::isnan(back.get("nan").asFloat()));
  EXPECT_EQ(back.get("up").asFloat(), inf);
  EXPECT_EQ((*back.get("down").asArray())[0].asFloat(), -inf);
  // Untagged reading leaves the form as it is, and so does tagged reading of
  // the whole document or of anything that is not exactly the tag.
  EXPECT_TRUE(Value::parseJson(text)->get("up").isMap());
  EXPECT_TRUE(Value::parseJson(R"({"__float__":"NaN"})", nullptr, tagged)->isMap());
  EXPECT_TRUE(Value::parseJson(R"({"a":{"__float__":"nan"}})", nullptr, tagged)->get("a").isMap());
  EXPECT_TRUE(Value::parseJson(R"({"a":{"__float__":"NaN","b":1}})", nullptr, tagged)->get("a").isMap());
}

TEST(ValueJson, WhatJsonCannotHoldIsWrittenAsNull) {
  Value v = Value::map();
  v.set("f", Value(ValueFunction([](const std::vector<Value>&) { return Value(); })));
  v.set("bad", std::string("a\xff" "b"));
  EXPECT_EQ(v.toJsonText(), "{\"bad\":\"a\xef\xbf\xbd" "b\",\"f\":null}");
}

}  // namespace
}  // namespace kit

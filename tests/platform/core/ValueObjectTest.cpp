/*
 * Binds two small classes to names and uses them through the registry, where properties, fields
 * and methods are reached by strings and Values. The later tests read JSON into Values and write
 * it back, keeping integers and floats apart, and check the plain text forms.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Object.h"

namespace {

class Base : public kit::Object {
  KIT_CLASS(Base)
  double x() const { return x_; }
  // Counts its calls, so a test can tell a property write that runs the setter from a field write
  // that stores straight into the member.
  double set_x(double v) {
    ++setterCalls;
    x_ = v;
    return x_;
  }
  int hits = 0;
  int setterCalls = 0;
  int add(int a, int b) { return a + b; }

 private:
  double x_ = 0;
};

class Derived : public Base {
  KIT_CLASS(Derived)
  std::string label = "d";
};

KIT_BIND(Base, kit::Object, "test.Base") {
  b.property("x", &Base::x, &Base::set_x);
  b.field("hits", &Base::hits);
  b.method("add", &Base::add);
}

// Base is given as the parent, so x, hits and add, bound only there, are found on a Derived too.
KIT_BIND(Derived, Base, "test.sub.Derived") { b.field("label", &Derived::label); }

TEST(Registry, PropertiesRunSettersAndInheritAlongTheChain) {
  auto d = std::make_shared<Derived>();
  EXPECT_TRUE(d->setProperty("x", 2.5));
  EXPECT_EQ(d->setterCalls, 1);
  EXPECT_DOUBLE_EQ(d->getProperty("x").asFloat(), 2.5);
  EXPECT_TRUE(d->setProperty("hits", 3));
  EXPECT_EQ(d->hits, 3);
  EXPECT_EQ(d->setterCalls, 1);
  EXPECT_EQ(d->getProperty("label").asString(), "d");
  EXPECT_FALSE(d->setProperty("missing", 1));
  EXPECT_TRUE(d->getProperty("missing").isNull());
  EXPECT_EQ(d->callMethod("add", {2, 3}).asInt(), 5);
  EXPECT_EQ(d->callMethod("add", {2}).asInt(), 2);  // missing argument reads as 0
}

TEST(Registry, ClassesByNameAndInstanceOf) {
  const kit::ClassInfo* info = kit::ClassRegistry::find("test.sub.Derived");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->shortName(), "Derived");
  // The short name leads to the same entry as the full one.
  EXPECT_EQ(kit::ClassRegistry::find("Derived"), info);
  auto obj = kit::ClassRegistry::create("test.sub.Derived");
  ASSERT_TRUE(obj);
  EXPECT_TRUE(obj->isInstanceOf(Base::staticClass()));
  EXPECT_FALSE(std::make_shared<Base>()->isInstanceOf(Derived::staticClass()));
}

TEST(Value, JsonKeepsIntegersAndFloatsApart) {
  const std::string text = R"({"a":1,"b":1.0,"c":[1,"x",null,{"d":true}],"e":5000000000})";
  kit::Value v = kit::Value::parseJson(text).value();
  EXPECT_TRUE(v.get("a").isInt());
  EXPECT_TRUE(v.get("b").isFloat());
  EXPECT_TRUE(v.get("e").isFloat());
  EXPECT_EQ(v.get("c").asArray()->size(), 4u);
  EXPECT_TRUE((*v.get("c").asArray())[3].get("d").asBool());
  v.asMap()->erase("e");  // beyond 32 bits it comes back as a float
  EXPECT_EQ(v.toJsonText(), R"({"a":1,"b":1.0,"c":[1,"x",null,{"d":true}]})");
  EXPECT_TRUE(kit::Value::parseJson(v.toJsonText()).value().deepEquals(v));
  // deepEquals compares the kind as well as the number, while == takes 1 and 1.0 as equal.
  EXPECT_FALSE(kit::Value(1).deepEquals(kit::Value(1.0)));
  EXPECT_TRUE(kit::Value(1) == kit::Value(1.0));
}

TEST(Value, TextForms) {
  EXPECT_EQ(kit::Value(2.5).asString(), "2.5");
  // asString drops the fraction of a whole float, unlike toJsonText, which writes 1.0 to keep the
  // kind.
  EXPECT_EQ(kit::Value(3.0).asString(), "3");
  EXPECT_EQ(kit::Value(0.1).asString(), "0.1");
  EXPECT_EQ(kit::Value().asString(), "null");
  EXPECT_EQ(kit::Value(kit::ValueArray{1, "a"}).asString(), "[1,a]");
}

}  // namespace

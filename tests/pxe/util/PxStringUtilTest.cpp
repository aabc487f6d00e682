/*
 * Checks how PxStringUtil turns values, class names and comma-separated text into strings and
 * numbers. Label-value pairs are taken with weak(), handed to getDebugString, and go back to a
 * shared pool once printed, so a pair must not be read for its contents afterwards. The pool and
 * the debugger's precision are global and outlast each test, so pool lengths are compared relative
 * to an earlier reading.
 */
#include <gtest/gtest.h>

#include "pxe/PxG.h"
#include "pxe/math/PxPoint.h"
#include "pxe/system/frontEnds/DebuggerFrontEnd.h"
#include "pxe/util/PxStringUtil.h"

using pxe::LabelValuePair;
using pxe::PxStringUtil;

namespace {

TEST(PxStringUtil, DebugStringRoundsNumbersAndReturnsThePairs) {
  auto x = LabelValuePair::weak("x", 10);
  auto y = LabelValuePair::weak("y", 2.5);
  // Read after both weak() calls, so the difference below counts only what getDebugString puts
  // back.
  int before = LabelValuePair::pool().length();
  EXPECT_EQ(PxStringUtil::getDebugString({x, y}), "(x: 10 | y: 2.5)");
  EXPECT_EQ(LabelValuePair::pool().length(), before + 2);
  EXPECT_EQ(x->label, "");  // destroyed on the way back
  EXPECT_TRUE(x->value.isNull());

  EXPECT_EQ(PxStringUtil::getDebugString({LabelValuePair::weak("x", 1.23456), LabelValuePair::weak("visible", true)}),
            "(x: 1.235 | visible: true)");
  // At precision 0 a half rounds up, 0.5 to 1, and the blanks ending a string value are dropped.
  EXPECT_EQ(PxStringUtil::getDebugString({LabelValuePair::weak("v", 0.5), LabelValuePair::weak("s", "text  ")}, 0),
            "(v: 1 | s: text)");
  auto p = pxe::PxPoint::get(1, 2);
  EXPECT_EQ(PxStringUtil::getDebugString({LabelValuePair::weak("velocity", kit::Value(p))}), "(velocity: PxPoint)");
  p->put();
  EXPECT_EQ(PxStringUtil::getDebugString({}), "()");
}

// Without a precision of its own, a debug string rounds as the debugger
// front end says; a given precision wins.
TEST(PxStringUtil, DebugStringsFollowTheDebuggerPrecision) {
  pxe::PxG::setup();
  const int saved = pxe::PxG::debugger->precision;
  const struct {
    int debugger;
    std::optional<int> given;
    std::string text;
  } cases[] = {
      {3, std::nullopt, "(x: 1.235)"}, {1, std::nullopt, "(x: 1.2)"}, {0, std::nullopt, "(x: 1)"},
      {5, std::nullopt, "(x: 1.23456)"}, {1, 2, "(x: 1.23)"},
  };
  for (const auto& c : cases) {
    pxe::PxG::debugger->precision = c.debugger;
    EXPECT_EQ(PxStringUtil::getDebugString({LabelValuePair::weak("x", 1.23456)}, c.given), c.text) << c.debugger;
  }
  // The expectations in the loop don't abort on failure, so this restore is reached even when a
  // case fails.
  pxe::PxG::debugger->precision = saved;
}

TEST(PxStringUtil, PairPoolIgnoresAPairThatIsIdleAlready) {
  auto pair = LabelValuePair::weak("a", 1);
  PxStringUtil::getDebugString({pair});
  // The pair is already in this count, and neither the direct put nor a second print may add it
  // again: listed twice, it could be handed to two users at once.
  int idle = LabelValuePair::pool().length();
  LabelValuePair::pool().put(pair);
  PxStringUtil::getDebugString({pair});
  EXPECT_EQ(LabelValuePair::pool().length(), idle);
}

TEST(PxStringUtil, ClassNames) {
  EXPECT_EQ(PxStringUtil::formatPackage("a::b::C", true), "C");
  EXPECT_EQ(PxStringUtil::formatPackage("a::b::C", false), "a.b.C");
  EXPECT_EQ(PxStringUtil::formatPackage("Plain", true), "Plain");
  auto p = pxe::PxPoint::get();
  EXPECT_EQ(PxStringUtil::getClassName(*p, true), "PxPoint");
  EXPECT_EQ(PxStringUtil::getClassName(*p), "pxe.math.PxPoint");
  EXPECT_EQ(PxStringUtil::getClassName(pxe::PxPoint::staticClass(), true), "PxPoint");
  EXPECT_EQ(PxStringUtil::getClassName(std::shared_ptr<kit::Object>()), "");
  p->put();
}

TEST(PxStringUtil, ToIntArray) {
  EXPECT_EQ(PxStringUtil::toIntArray("1,2,x,4"), (std::vector<int32_t>{1, 2, 0, 4}));
  // Each piece is read up to its first non-digit, so "12px" gives 12, and an empty piece keeps its
  // place as 0.
  EXPECT_EQ(PxStringUtil::toIntArray(" 7,-3,,12px"), (std::vector<int32_t>{7, -3, 0, 12}));
  EXPECT_EQ(PxStringUtil::toIntArray("5"), (std::vector<int32_t>{5}));
  EXPECT_FALSE(PxStringUtil::toIntArray("").has_value());
}

}  // namespace

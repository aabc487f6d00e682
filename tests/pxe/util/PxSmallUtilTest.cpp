#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pxe/util/PxArrayUtil.h"
#include "pxe/util/PxAxes.h"
#include "pxe/util/PxHorizontalAlign.h"
#include "pxe/util/PxVerticalAlign.h"

using pxe::PxArrayUtil;

namespace {

TEST(PxArrayUtil, SetLengthOnlyShortens) {
  struct Case {
    int length;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {2, {1, 2}}, {0, {}}, {5, {1, 2, 3, 4, 5}}, {7, {1, 2, 3, 4, 5}}, {-1, {1, 2, 3, 4, 5}}};
  for (const Case& c : cases) {
    std::vector<int> a{1, 2, 3, 4, 5};
    EXPECT_EQ(&PxArrayUtil::setLength(a, c.length), &a);
    EXPECT_EQ(a, c.expected) << c.length;
  }
}

TEST(PxArrayUtil, ClearArrayKeepsTheArrayAndEmptiesSharedNestedArrays) {
  auto inner = std::make_shared<std::vector<int>>(std::vector<int>{1, 2});
  std::vector<std::shared_ptr<std::vector<int>>> outer{inner, nullptr};
  EXPECT_EQ(&PxArrayUtil::clearArray(outer), &outer);
  EXPECT_TRUE(outer.empty());
  EXPECT_EQ(inner->size(), 2u);  // not recursive: nested arrays untouched

  outer = {inner};
  PxArrayUtil::clearArray(outer, true);
  EXPECT_TRUE(inner->empty());

  kit::Value nested = kit::ValueArray{1, 2};
  kit::ValueArray values{nested, 3};
  PxArrayUtil::clearArray(values, true);
  EXPECT_TRUE(values.empty());
  EXPECT_TRUE(nested.asArray()->empty());

  std::vector<int>* none = nullptr;
  EXPECT_EQ(PxArrayUtil::clearArray(none), nullptr);
}

TEST(PxArrayUtil, Equals) {
  std::vector<int> a{1, 2}, b{1, 2}, c{2, 1}, empty;
  EXPECT_TRUE(PxArrayUtil::equals(a, b));
  EXPECT_FALSE(PxArrayUtil::equals(a, c));
  EXPECT_FALSE(PxArrayUtil::equals(a, empty));
  EXPECT_TRUE(PxArrayUtil::equals<int>(nullptr, nullptr));
  EXPECT_FALSE(PxArrayUtil::equals<int>(nullptr, &empty));
  EXPECT_TRUE(PxArrayUtil::equals(&a, &b));
}

TEST(PxEnums, TextForms) {
  EXPECT_EQ(pxe::toString(pxe::PxAxes::XY), "PxAxes.XY");
  EXPECT_EQ(pxe::toString(pxe::PxAxes::X), "PxAxes.X");
  EXPECT_EQ(static_cast<int>(pxe::PxAxes::Y), 1);
  EXPECT_EQ(pxe::toString(pxe::PxHorizontalAlign::RIGHT), "PxHorizontalAlign.RIGHT");
  EXPECT_EQ(pxe::toString(pxe::PxVerticalAlign::TOP), "PxVerticalAlign.TOP");
}

}  // namespace

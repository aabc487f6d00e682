#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "pxe/math/PxCallbackPoint.h"
#include "pxe/math/PxPoint.h"
#include "pxe/util/PxArrayUtil.h"
#include "pxe/util/PxAxes.h"
#include "pxe/util/PxDestroyUtil.h"
#include "pxe/util/PxHorizontalAlign.h"
#include "pxe/util/PxRange.h"
#include "pxe/util/PxSort.h"
#include "pxe/util/PxVerticalAlign.h"

using pxe::PxArrayUtil;
using pxe::PxDestroyUtil;

namespace {

TEST(PxArrayUtil, SetLengthOnlyShortens) {
  struct Case {
    int length;
    std::vector<int> expected;
  };
  // Only a length from 0 up to the current size has an effect. A larger one does not pad the
  // array, and a negative one is ignored rather than treated as 0.
  const std::vector<Case> cases = {
      {2, {1, 2}}, {0, {}}, {5, {1, 2, 3, 4, 5}}, {7, {1, 2, 3, 4, 5}}, {-1, {1, 2, 3, 4, 5}}};
  for (const Case& c : cases) {
    std::vector<int> a{1, 2, 3, 4, 5};
    // Comparing addresses shows that the caller's own array is changed and returned, not a copy.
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

  // Copies of an array value refer to the same array, so emptying the one held in the list also
  // shows through this variable.
  kit::Value nested = kit::ValueArray{1, 2};
  kit::ValueArray values{nested, 3};
  PxArrayUtil::clearArray(values, true);
  EXPECT_TRUE(values.empty());
  EXPECT_TRUE(nested.asArray()->empty());

  // A typed null pointer is needed to select the pointer form, which passes null straight back.
  std::vector<int>* none = nullptr;
  EXPECT_EQ(PxArrayUtil::clearArray(none), nullptr);
}

TEST(PxArrayUtil, Equals) {
  std::vector<int> a{1, 2}, b{1, 2}, c{2, 1}, empty;
  EXPECT_TRUE(PxArrayUtil::equals(a, b));
  EXPECT_FALSE(PxArrayUtil::equals(a, c));
  EXPECT_FALSE(PxArrayUtil::equals(a, empty));
  // The element type is spelled out because a bare nullptr gives the compiler nothing to deduce it
  // from. Two nulls are equal, but null and an empty array are not.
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

// The counter lives outside the object, so calls can still be counted after references to it are
// dropped.
struct Destroyable {
  int* destroyed;
  void destroy() { ++*destroyed; }
};

TEST(PxDestroyUtil, DestroyAndPutReturnNullAndSkipNulls) {
  int destroyed = 0;
  auto one = std::make_shared<Destroyable>(Destroyable{&destroyed});
  std::shared_ptr<Destroyable> field = one;
  field = PxDestroyUtil::destroy(field);
  EXPECT_EQ(field, nullptr);
  EXPECT_EQ(destroyed, 1);
  field = PxDestroyUtil::destroy(field);  // null: nothing
  EXPECT_EQ(destroyed, 1);

  // The same object is listed twice and is destroyed twice, which takes the count from 1 to 3;
  // duplicates are not filtered out, and the null entry is skipped.
  std::vector<std::shared_ptr<Destroyable>> list{one, nullptr, one};
  PxDestroyUtil::destroyArray(list);
  EXPECT_EQ(destroyed, 3);
  EXPECT_TRUE(list.empty());

  // Points go back to their pool; a callback point stays out of it.
  std::shared_ptr<pxe::PxPoint> p = pxe::PxPoint::get(1, 1);
  // Taken after the get above, so that only the return of this one point is counted.
  int before = pxe::PxPoint::pool().length();
  p = PxDestroyUtil::put(p);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(pxe::PxPoint::pool().length(), before + 1);
  auto cb = std::make_shared<pxe::PxCallbackPoint>([](pxe::PxPoint&) {});
  PxDestroyUtil::put(cb);
  EXPECT_FALSE(cb->inPool());
  std::vector<std::shared_ptr<pxe::PxPoint>> points{pxe::PxPoint::get(), nullptr, pxe::PxPoint::get()};
  // Both points have already left the pool here, so putting them back adds exactly 2, with nothing
  // added for the null.
  int idle = pxe::PxPoint::pool().length();
  PxDestroyUtil::putArray(points);
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(pxe::PxPoint::pool().length(), idle + 2);
}

TEST(PxDestroyUtil, DisposeIfNotEqualKeepsOnlyTheExactSize) {
  struct Bitmap {
    int w, h;
    bool disposed = false;
    int width() const { return w; }
    int height() const { return h; }
    void dispose() { disposed = true; }
  };
  auto bmp = std::make_shared<Bitmap>(Bitmap{64, 64});
  EXPECT_EQ(PxDestroyUtil::disposeIfNotEqual(bmp, 64, 64), bmp);
  EXPECT_FALSE(bmp->disposed);
  // One differing side is enough: the width still matches, but the height does not, so the bitmap
  // is disposed and null comes back.
  EXPECT_EQ(PxDestroyUtil::disposeIfNotEqual(bmp, 64, 32), nullptr);
  EXPECT_TRUE(bmp->disposed);
  auto small = std::make_shared<Bitmap>(Bitmap{16, 16});
  EXPECT_EQ(PxDestroyUtil::disposeIfNotEqual(small, 64, 64), nullptr);
  EXPECT_TRUE(small->disposed);
  EXPECT_EQ(PxDestroyUtil::disposeIfNotEqual(std::shared_ptr<Bitmap>(), 1, 1), nullptr);
}

TEST(PxDestroyUtil, RemoveChildOnlyFromItsOwnParent) {
  auto parent = std::make_shared<kit::DisplayObjectContainer>();
  auto other = std::make_shared<kit::DisplayObjectContainer>();
  auto child = std::make_shared<kit::DisplayObject>();
  parent->addChild(child);
  // The child belongs to another container, so this call must leave it where it is.
  PxDestroyUtil::removeChild(other, child);
  EXPECT_EQ(parent->numChildren(), 1);
  PxDestroyUtil::removeChild(parent, std::shared_ptr<kit::DisplayObject>());
  EXPECT_EQ(parent->numChildren(), 1);
  PxDestroyUtil::removeChild(parent, child);
  EXPECT_EQ(parent->numChildren(), 0);
}

TEST(PxSort, ByY) {
  // One type has y as a field and the other as a method, because the comparison has to accept
  // both.
  struct Field {
    double y;
  };
  struct Getter {
    double y_;
    double y() const { return y_; }
  };
  // The first argument is the result to give when the first object has the smaller y. With -1 the
  // pair 10, 20 yields -1 and the swapped pair yields 1; passing 1 reverses the order.
  EXPECT_EQ(pxe::PxSort::byY(-1, Field{10}, Field{20}), -1);
  EXPECT_EQ(pxe::PxSort::byY(-1, Field{20}, Field{10}), 1);
  EXPECT_EQ(pxe::PxSort::byY(1, Getter{10}, Getter{20}), 1);
  EXPECT_EQ(pxe::PxSort::byY(-1, Field{5}, Field{5}), 0);
  // NaN is neither less nor greater than 5, so the pair is reported as equal.
  EXPECT_EQ(pxe::PxSort::byY(-1, Field{std::nan("")}, Field{5}), 0);
  auto a = std::make_shared<Getter>(Getter{1}), b = std::make_shared<Getter>(Getter{2});
  EXPECT_EQ(pxe::PxSort::byY(pxe::PxSort::ASCENDING, a, b), -1);
}

// With a single value the end defaults to the start.
TEST(PxRange, OneValueGivesEqualEnds) {
  pxe::PxRange<int> one(4);
  EXPECT_EQ(one.start, 4);
  EXPECT_EQ(one.end, 4);
  pxe::PxRange<int> two(1, 9);
  EXPECT_EQ(two.end, 9);
}

}  // namespace

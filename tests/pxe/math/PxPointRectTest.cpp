/*
 * Checks the pooled point and rectangle types: taking objects out of the pool, putting them back,
 * weak arguments that the receiving call releases, and points that report changes through
 * callbacks. The pools are static and outlive a single test, so lengths are compared with a value
 * read shortly before, not with fixed numbers, and objects taken with get are put back by hand.
 * The geometry checks are tables of inputs with expected coordinates, angles and overlaps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pxe/math/PxCallbackPoint.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"

using pxe::PxCallbackPoint;
using pxe::PxPoint;
using pxe::PxRect;

namespace {

TEST(PxPoint, PutTwiceStoresOnceAndGetReusesTheObject) {
  auto p = PxPoint::get(1, 2);
  // Read after get, because get may itself have taken a point out of the pool.
  int before = PxPoint::pool().length();
  p->put();
  p->put();
  // One entry for two puts. A second entry for the same object would let two later get calls share
  // one point.
  EXPECT_EQ(PxPoint::pool().length(), before + 1);
  EXPECT_TRUE(p->inPool());

  // The point put last comes out first, so the same object returns with new coordinates and its
  // pool flag cleared.
  auto again = PxPoint::get(3, 4);
  EXPECT_EQ(again, p);
  EXPECT_EQ(again->x(), 3);
  EXPECT_EQ(again->y(), 4);
  EXPECT_FALSE(again->inPool());
  EXPECT_FALSE(again->isWeak());
  EXPECT_EQ(PxPoint::pool().length(), before);
  again->put();
}

TEST(PxPoint, WeakArgumentsGoBackToThePoolAfterOneUse) {
  auto target = PxPoint::get(10, 20);
  struct Case {
    const char* name;
    std::function<void(PxPoint&, const std::shared_ptr<PxPoint>&)> use;
    double x, y;
  };
  const std::vector<Case> cases = {
      {"addPoint", [](PxPoint& t, const std::shared_ptr<PxPoint>& a) { t.addPoint(a); }, 11, 22},
      {"subtractPoint", [](PxPoint& t, const std::shared_ptr<PxPoint>& a) { t.subtractPoint(a); }, 9, 18},
      {"copyFrom", [](PxPoint& t, const std::shared_ptr<PxPoint>& a) { t.copyFrom(a); }, 1, 2},
      {"distanceTo", [](PxPoint& t, const std::shared_ptr<PxPoint>& a) { t.distanceTo(a); }, 10, 20},
      {"angleBetween", [](PxPoint& t, const std::shared_ptr<PxPoint>& a) { t.angleBetween(a); }, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case may have moved the target, so each use starts from (10, 20). Adding (1, 2)
    // then gives (11, 22), while the two measuring calls must leave it at (10, 20).
    target->set(10, 20);
    auto weakArg = PxPoint::weak(1, 2);
    c.use(*target, weakArg);
    EXPECT_TRUE(weakArg->inPool());
    // The weak mark is cleared on release. If it stayed, the next owner of this object would lose
    // it at the first call it is passed to.
    EXPECT_FALSE(weakArg->isWeak());
    EXPECT_DOUBLE_EQ(target->x(), c.x);
    EXPECT_DOUBLE_EQ(target->y(), c.y);

    target->set(10, 20);
    auto owned = PxPoint::get(1, 2);
    c.use(*target, owned);
    EXPECT_FALSE(owned->inPool());  // the owner's point stays in use
    owned->put();
  }
  // putWeak on a point that is not weak does nothing.
  auto plain = PxPoint::get();
  plain->putWeak();
  EXPECT_FALSE(plain->inPool());
  plain->put();
  target->put();
}

TEST(PxPoint, CopyToWithoutTargetTakesANewPointAndLeavesTheSource) {
  auto src = PxPoint::weak(5, 6);
  auto copy = src->copyTo();
  EXPECT_NE(copy, src);
  EXPECT_EQ(copy->x(), 5);
  EXPECT_EQ(copy->y(), 6);
  // copyTo reads its source without releasing it, even when the source is weak, so both points
  // have to be put back here.
  EXPECT_FALSE(src->inPool());
  EXPECT_TRUE(src->isWeak());
  src->put();
  copy->put();
}

TEST(PxPoint, RotateWithTheFastSine) {
  struct Case {
    double degrees, x, y, tolerance;
  };
  // Expected values carry the approximation's own error, not the exact trig.
  const std::vector<Case> cases = {
      {90, -3.6e-10, 1.0, 1e-9},
      {45, 0.70781, 0.70781, 1e-5},
      {30, 0.866667, 0.5, 1e-5},
      {360 + 30, 0.866667, 0.5, 1e-5},
      {-30 - 720, 0.866667, -0.5, 1e-5},
  };
  // At 30 degrees the exact cosine is 0.866025 but the table has 0.866667, an error of about
  // 0.0006. The rows for 390 and -750 degrees show that full turns drop out: they match 30 and
  // -30.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    auto p = PxPoint::get(1, 0);
    // The pivot has to be made anew for each case, since rotate releases a weak one.
    p->rotate(PxPoint::weak(0, 0), c.degrees);
    EXPECT_NEAR(p->x(), c.x, c.tolerance);
    EXPECT_NEAR(p->y(), c.y, c.tolerance);
    p->put();
  }
  // About another pivot, and about the point itself (which stays put).
  auto p = PxPoint::get(3, 2);
  // The offset from the pivot is (1, 0). A turn by 90 degrees makes it (0, 1), so the point lands
  // on (2, 3).
  p->rotate(PxPoint::weak(2, 2), 90);
  EXPECT_NEAR(p->x(), 2, 1e-9);
  EXPECT_NEAR(p->y(), 3, 1e-9);
  p->rotate(p, 123);
  EXPECT_NEAR(p->x(), 2, 1e-9);
  EXPECT_NEAR(p->y(), 3, 1e-9);
  p->put();
  // Radians here, over a little more than three turns each way, so the error bound is also tested
  // outside the first period.
  for (double r = -20; r <= 20; r += 0.01) EXPECT_NEAR(PxPoint::fastSin(r), std::sin(r), 0.0011) << r;
}

TEST(PxPoint, AngleBetweenPointsUpAndTurnsClockwise) {
  struct Case {
    double x, y, degrees;
  };
  // With y growing downward, (0, -1) is straight up and gives 0. Clockwise from there (1, 1) gives
  // 135, and the left side is negative, so (-1, 0) gives -90. Coinciding points give 0.
  const std::vector<Case> cases = {{0, -1, 0},  {1, 0, 90},   {0, 1, 180}, {-1, 0, -90},
                                   {1, 1, 135}, {-1, -1, -45}, {0, 0, 0}};
  auto origin = PxPoint::get(0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_NEAR(origin->angleBetween(PxPoint::weak(c.x, c.y)), c.degrees, 1e-9);
  }
  origin->put();
}

TEST(PxPoint, WritesByNameGoThroughTheSetters) {
  int changes = 0;
  auto p = std::make_shared<PxCallbackPoint>([&](PxPoint&) { ++changes; });
  EXPECT_TRUE(p->setProperty("x", 4.5));
  EXPECT_EQ(p->x(), 4.5);
  // A write that stored the value directly, past the setter, would leave this count at 0.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(p->getProperty("x").asFloat(), 4.5);
  EXPECT_EQ(p->toString(), "PxCallbackPoint");
  EXPECT_EQ(std::make_shared<PxPoint>()->toString(), "PxPoint");
}

TEST(PxCallbackPoint, AssignGoesThroughTheSettersOfASubclass) {
  std::vector<std::string> log;
  auto p = std::make_shared<PxCallbackPoint>([&](PxPoint&) { log.push_back("x"); },
                                             [&](PxPoint&) { log.push_back("y"); },
                                             [&](PxPoint&) { log.push_back("xy"); });
  p->assign(1, 2);
  p->assignX(3);
  p->assignY(4);
  p->subtractPoint(PxPoint::weak(1, 1));
  // assign reports x, y and then the pair; assignX and assignY report one axis each. subtractPoint
  // writes both axes but sends no pair report, which makes seven entries.
  EXPECT_EQ(log, (std::vector<std::string>{"x", "y", "xy", "x", "y", "x", "y"}));
  EXPECT_EQ(p->x(), 2);
  EXPECT_EQ(p->y(), 3);
  // A plain point takes the same values.
  auto plain = PxPoint::get();
  plain->assign(1, 2).assignX(3);
  plain->assignY(4);
  plain->subtractPoint(PxPoint::weak(1, 1));
  EXPECT_EQ(plain->x(), 2);
  EXPECT_EQ(plain->y(), 3);
  plain->put();
}

TEST(PxCallbackPoint, OneCallbackHearsEveryChangeAndIsNeverPooled) {
  std::vector<std::string> log;
  auto only = std::make_shared<PxCallbackPoint>([&](PxPoint& p) { log.push_back("cb"); });
  EXPECT_TRUE(log.empty());  // construction fires nothing
  only->set(1, 2);
  // A single callback serves x, y and the pair alike, so one set call reaches it three times.
  EXPECT_EQ(log.size(), 3u);  // x, y and the pair

  log.clear();
  auto three = std::make_shared<PxCallbackPoint>([&](PxPoint&) { log.push_back("x"); },
                                                 [&](PxPoint&) { log.push_back("y"); },
                                                 [&](PxPoint&) { log.push_back("xy"); });
  three->set(5, 5);
  three->set_y(5);  // unchanged values still report
  EXPECT_EQ(log, (std::vector<std::string>{"x", "y", "xy", "y"}));

  int before = PxPoint::pool().length();
  // If a callback point entered the pool, a later PxPoint::get could hand it out as a plain point
  // with foreign callbacks attached. Here put changes neither the pool nor the flag.
  three->put();
  EXPECT_EQ(PxPoint::pool().length(), before);
  EXPECT_FALSE(three->inPool());
  three->set_x(1);  // still has its callbacks
  EXPECT_EQ(log.back(), "x");
  three->destroy();
  log.clear();
  // After destroy the point still accepts values but reports nothing.
  three->set(0, 0);
  EXPECT_TRUE(log.empty());
}

TEST(PxRect, IntersectionTable) {
  struct Case {
    const char* name;
    PxRect a, b, expected;
  };
  const std::vector<Case> cases = {
      {"overlap", PxRect(0, 0, 10, 10), PxRect(5, 5, 10, 10), PxRect(5, 5, 5, 5)},
      {"inside", PxRect(0, 0, 10, 10), PxRect(2, 3, 4, 5), PxRect(2, 3, 4, 5)},
      {"touching edge", PxRect(0, 0, 10, 10), PxRect(10, 0, 5, 5), PxRect(0, 0, 0, 0)},
      {"touching bottom", PxRect(0, 0, 10, 10), PxRect(0, 10, 5, 5), PxRect(0, 0, 0, 0)},
      {"apart", PxRect(0, 0, 1, 1), PxRect(5, 5, 1, 1), PxRect(0, 0, 0, 0)},
  };
  // In the overlap row x runs from max(0, 5) = 5 to min(10, 15) = 10, so the width is 5.
  // Rectangles that share just an edge have no common area and give all zeros, not a zero-width
  // strip at x 10.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = PxRect::get(c.a.x, c.a.y, c.a.width, c.a.height);
    auto b = PxRect::weak(c.b.x, c.b.y, c.b.width, c.b.height);
    auto r = a->intersection(b);
    EXPECT_TRUE(b->inPool());
    EXPECT_EQ(r->x, c.expected.x);
    EXPECT_EQ(r->y, c.expected.y);
    EXPECT_EQ(r->width, c.expected.width);
    EXPECT_EQ(r->height, c.expected.height);
    a->put();
    r->put();
  }
  // A given result is left as it was when nothing overlaps.
  auto a = PxRect::get(0, 0, 1, 1);
  auto keep = PxRect::get(7, 7, 7, 7);
  // The second rectangle starts at x 1, exactly where the first ends, which counts as no overlap.
  a->intersection(PxRect::weak(1, 0, 1, 1), keep);
  EXPECT_EQ(keep->x, 7);
  EXPECT_EQ(keep->width, 7);
  a->put();
  keep->put();
}

TEST(PxRect, PoolAndWeakRules) {
  auto r = PxRect::get(1, 2, 3, 4);
  int before = PxRect::pool().length();
  r->put();
  r->put();
  EXPECT_EQ(PxRect::pool().length(), before + 1);
  auto again = PxRect::get(5, 6, 7, 8);
  EXPECT_EQ(again, r);
  EXPECT_EQ(again->right(), 12);
  EXPECT_EQ(again->bottom(), 14);

  auto w = PxRect::weak(9, 9, 1, 1);
  again->copyFrom(w);
  EXPECT_TRUE(w->inPool());
  EXPECT_EQ(again->x, 9);
  auto owned = PxRect::get(1, 1, 1, 1);
  again->copyFrom(owned);
  EXPECT_FALSE(owned->inPool());
  owned->put();
  again->put();

  // Points and rectangles made on the stack can be "put" without harm.
  PxRect onStack(1, 1, 1, 1);
  // No shared pointer owns a stack object, so a pool entry could not keep it alive. The flag is
  // set all the same.
  onStack.put();
  EXPECT_TRUE(onStack.inPool());
  PxPoint pointOnStack(1, 1);
  pointOnStack.put();
  EXPECT_TRUE(pointOnStack.inPool());
}

TEST(PxRect, FieldsByName) {
  auto r = std::make_shared<PxRect>();
  EXPECT_TRUE(r->setProperty("width", 30));
  EXPECT_TRUE(r->setProperty("x", 5));
  // The right edge follows from x + width, 5 + 30 = 35.
  EXPECT_EQ(r->getProperty("right").asFloat(), 35);
  EXPECT_FALSE(r->setProperty("right", 1));  // read-only
}

}  // namespace

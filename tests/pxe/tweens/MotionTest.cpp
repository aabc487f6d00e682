/*
 * Drives objects along straight lines with PxTween::linearMotion and checks where they stand after
 * each manual step. A motion marks its object immovable while it holds it and gives the flag back
 * on finish or cancel. The position written in an update is the one worked out in the update
 * before, apart from the last, which lands on the end point. Many of the expected values below
 * follow from that lag.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "TweenProbe.h"
#include "pxe/PxObject.h"
#include "pxe/tweens/PxTween.h"

namespace pxe::test {
namespace {

using Pos = std::pair<double, double>;
// Returns both coordinates as one pair, so a single expectation compares them exactly.
Pos at(const PxObject& o) { return {o.x(), o.y()}; }

TEST(LinearMotion, SpeedGivesTheDuration) {
  ManagerScope s;
  auto obj = std::make_shared<PxObject>();
  // The final false makes 10 a speed instead of a duration. The path is sqrt(30 * 30 + 40 * 40) =
  // 50 long, so it takes 50 / 10 = 5 seconds.
  auto m = PxTween::linearMotion(obj, 0, 0, 30, 40, 10, false);
  EXPECT_EQ(m->duration, 5);
  EXPECT_EQ(m->distance(), 50);

  // Equal points at a speed, or no speed at all: no run (and no division by
  // zero into one without end), but the object is taken.
  const struct {
    double toX, speed;
  } stills[] = {{5, 10}, {35, 0}, {5, 0}};
  // The rows stand for no distance, a distance of 30 without speed, and neither distance nor
  // speed.
  for (const auto& c : stills) {
    auto still = std::make_shared<PxObject>(7, 8);
    auto n = PxTween::linearMotion(still, 5, 5, c.toX, 5, c.speed, false);
    EXPECT_EQ(n->duration, 0) << c.toX << " at " << c.speed;
    EXPECT_FALSE(n->active()) << c.toX << " at " << c.speed;
    EXPECT_TRUE(still->immovable());
    s.step(0.25, 4);
    EXPECT_EQ(at(*still), Pos(7, 8)) << c.toX << " at " << c.speed;
  }
}

TEST(LinearMotion, ObjectTrailsOneUpdateAndEndsOnThePoint) {
  ManagerScope s;
  auto obj = std::make_shared<PxObject>(100, 100);
  PxTween::linearMotion(obj, 0, 0, 10, 20, 1.0);
  EXPECT_TRUE(obj->immovable());
  std::vector<Pos> seen;
  for (int i = 0; i < 4; ++i) {
    s.step(0.25);
    seen.push_back(at(*obj));
  }
  // The third update leaves the object at the halfway point, and the finishing one jumps to the
  // end, so (7.5, 15) is not seen.
  EXPECT_EQ(seen, (std::vector<Pos>{{0, 0}, {2.5, 5}, {5, 10}, {10, 20}}));
  EXPECT_FALSE(obj->immovable());  // given back at the end
  EXPECT_TRUE(s.manager->tweens().empty());
}

TEST(LinearMotion, StartDelayHoldsTheObjectOnTheStartPoint) {
  ManagerScope s;
  auto obj = std::make_shared<PxObject>(100, 100);
  PxTween::linearMotion(obj, 0, 0, 10, 0, 1.0, true, {.startDelay = 0.5});
  s.step(0.25);
  EXPECT_EQ(at(*obj), Pos(0, 0));
  // Moving the object away shows that the delay rewrites the start point on each update instead of
  // setting it once.
  obj->setPosition(99, 99);
  s.step(0.25);
  EXPECT_EQ(at(*obj), Pos(0, 0));
}

TEST(LinearMotion, CancelLeavesTheObjectWhereItWasAndGivesBackItsFlag) {
  ManagerScope s;
  auto obj = std::make_shared<PxObject>();
  auto m = PxTween::linearMotion(obj, 0, 0, 40, 0, 1.0);
  s.step(0.25, 3);
  m->cancel();
  // Three updates reach 0.75 of the run, but the object trails at 0.5, which is 20 of 40.
  // Cancelling does not catch up.
  EXPECT_EQ(at(*obj), Pos(20, 0));
  EXPECT_FALSE(obj->immovable());
  s.step(0.25);
  EXPECT_EQ(at(*obj), Pos(20, 0));
}

TEST(LinearMotion, DrivesItsObjectAndItsPositionOnly) {
  ManagerScope s;
  auto obj = std::make_shared<PxObject>();
  auto other = std::make_shared<PxObject>();
  auto m = PxTween::linearMotion(obj, 0, 0, 1, 1);
  EXPECT_TRUE(m->isTweenOf(obj.get()));
  EXPECT_TRUE(m->isTweenOf(obj.get(), "x"));
  EXPECT_TRUE(m->isTweenOf(obj.get(), "y"));
  EXPECT_FALSE(m->isTweenOf(obj.get(), "angle"));
  EXPECT_FALSE(m->isTweenOf(other.get()));
}

TEST(LinearMotion, PingPongBounceForEver) {
  ManagerScope s;
  auto obj = std::make_shared<PxObject>();
  int legs = 0;
  std::vector<double> ends;
  PxTween::linearMotion(obj, 0, 0, 0, 60, 1.0, true,
                        {.type = PxTween::PINGPONG, .onComplete = [&](PxTween&) { ++legs; }, .ease = PxEase::quadInOut});
  for (int leg = 0; leg < 4; ++leg) {
    s.step(0.25, 4);
    ends.push_back(obj->y());
  }
  EXPECT_EQ(ends, (std::vector<double>{60, 0, 60, 0}));
  EXPECT_EQ(legs, 4);
  EXPECT_TRUE(obj->immovable());  // kept while the bounce goes on
  s.step(0.25);
  EXPECT_EQ(obj->y(), 0);  // trails: the first update of a leg puts it on the previous point
  s.step(0.25);
  // The second update writes what the first computed: quadInOut(0.25) is 0.125, so y is 7.5.
  EXPECT_EQ(obj->y(), 60 * PxEase::quadInOut(0.25));
}

}  // namespace
}  // namespace pxe::test

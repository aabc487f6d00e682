/*
 * Drives objects along paths by calling update with fixed time steps and checks position, velocity
 * and node index after them. The path is attached to the object by start, and from then on each
 * object update first lets the path steer and then moves the object. Speeds and steps are chosen
 * so that the distances come out as round numbers that can be followed by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "pxe/PxObject.h"
#include "pxe/math/PxPoint.h"
#include "pxe/util/PxPath.h"

namespace pxe::test {
namespace {

std::vector<std::shared_ptr<PxPoint>> nodes(std::initializer_list<std::pair<double, double>> xy) {
  std::vector<std::shared_ptr<PxPoint>> out;
  for (auto [x, y] : xy) out.push_back(PxPoint::get(x, y));
  return out;
}

TEST(PxPath, SnapsOntoEachNodeAndStopsAtTheEnd) {
  auto obj = std::make_shared<PxObject>(0, 0, 10, 10);
  // The object is 10 by 10 and its centre follows the nodes, so a node at (5, 5) puts its corner
  // at (0, 0).
  auto path = std::make_shared<PxPath>(nodes({{5, 5}, {105, 5}, {105, 55}}));
  int completions = 0;
  path->onComplete = [&](PxPath&) { ++completions; };
  path->start(obj, 100);
  EXPECT_EQ(obj->path, path);
  // Starting alone does not make the object immovable; the first update does.
  EXPECT_FALSE(obj->immovable());

  obj->update(0.25);  // on node 0 already: snapped there, heading right
  EXPECT_TRUE(obj->immovable());
  EXPECT_EQ(path->nodeIndex, 1);
  EXPECT_EQ(path->angle, 90);
  EXPECT_EQ(obj->velocity->x(), 100);
  EXPECT_EQ(obj->x(), 25);

  // At 100 per second a step covers 25, so x goes 50, 75, 100. The last of these steps begins with
  // the centre at 80, exactly 25 short of the node at 105, and a distance equal to the step does
  // not count as arrival.
  for (int i = 0; i < 3; ++i) obj->update(0.25);
  EXPECT_EQ(obj->x(), 100);  // the centre was exactly one step away: not yet reached
  obj->update(0.25);
  // Reached in the middle of the step: snapped exactly (corrected for the
  // centre), then steered down toward the next node in the same update.
  EXPECT_EQ(path->nodeIndex, 2);
  EXPECT_EQ(obj->x(), 100);
  EXPECT_EQ(path->angle, 180);
  EXPECT_EQ(obj->velocity->x(), 0);
  EXPECT_EQ(obj->y(), 25);

  // The first update covers the last 25 down to y = 50; the second finds the node reached and ends
  // the path.
  obj->update(0.25);
  obj->update(0.25);
  EXPECT_TRUE(path->finished);
  EXPECT_FALSE(path->active);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(obj->x(), 100);
  EXPECT_EQ(obj->y(), 50);  // the last node's centre
  EXPECT_EQ(obj->velocity->x(), 0);
  EXPECT_EQ(obj->velocity->y(), 0);
  EXPECT_FALSE(obj->immovable());  // given back
  obj->update(0.25);
  EXPECT_EQ(obj->y(), 50);
}

TEST(PxPath, PingPongTurnsAtBothEnds) {
  auto obj = std::make_shared<PxObject>();
  auto path = std::make_shared<PxPath>(nodes({{0, 0}, {10, 0}, {20, 0}}));
  path->autoCenter = false;
  std::vector<int> order{path->nodeIndex};
  int turns = 0;
  path->onComplete = [&](PxPath&) { ++turns; };
  path->start(obj, 1000, PxPath::MODE_PING_PONG);
  // The path is advanced by hand, without updates, and a null node would be recorded as -1.
  for (int i = 0; i < 6; ++i) order.push_back(path->advancePath().get() ? path->nodeIndex : -1);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 1, 0, 1, 2}));
  // One turn is counted on leaving node 2 and one on leaving node 0; the final arrival at node 2
  // has not turned yet.
  EXPECT_EQ(turns, 2);
  EXPECT_TRUE(path->active);
}

TEST(PxPath, HorizontalOnlyLeavesTheVerticalAlone) {
  auto obj = std::make_shared<PxObject>(0, 40, 10, 10);
  auto path = std::make_shared<PxPath>(nodes({{5, 5}, {55, 900}}));
  path->start(obj, 100, PxPath::MODE_HORIZONTAL_ONLY);
  obj->velocity->set_y(7);
  obj->update(0.1);
  EXPECT_EQ(obj->velocity->x(), 100);
  EXPECT_EQ(obj->velocity->y(), 7);
  // The limit on the loop keeps a path that never finishes from hanging the test.
  for (int i = 0; i < 10 && !path->finished; ++i) obj->update(0.1);
  EXPECT_TRUE(path->finished);
  EXPECT_EQ(obj->x(), 50);
  EXPECT_NE(obj->y(), 900 - 5);  // never snapped vertically
  EXPECT_EQ(obj->velocity->y(), 0);  // the final cancel stops both
}

TEST(PxPath, DegenerateSpeedsAndNodes) {
  auto obj = std::make_shared<PxObject>(3, 4);
  auto still = std::make_shared<PxPath>(nodes({{50, 50}, {90, 90}}));
  // With no speed the object never arrives anywhere, so the index stays at 0 and the path goes on
  // unfinished.
  still->start(obj, 0);
  for (int i = 0; i < 5; ++i) obj->update(0.5);
  EXPECT_EQ(still->nodeIndex, 0);
  EXPECT_EQ(obj->x(), 3);
  EXPECT_EQ(obj->y(), 4);

  auto other = std::make_shared<PxObject>();
  auto empty = std::make_shared<PxPath>();
  empty->start(other, 100);
  other->update(0.5);
  EXPECT_TRUE(empty->finished);
  EXPECT_FALSE(empty->active);
  EXPECT_FALSE(other->immovable());
}

TEST(PxPath, DiagonalSteeringUsesTheHeading) {
  auto obj = std::make_shared<PxObject>();
  auto path = std::make_shared<PxPath>(nodes({{0, 0}, {100, 100}}));
  path->autoCenter = false;
  path->start(obj, 10);
  obj->update(0.01);  // snaps on node 0, heads for node 1
  // Angles count clockwise from straight up (90 is right, 180 is down), so down and right is 135.
  EXPECT_NEAR(path->angle, 135, 1e-9);
  EXPECT_NEAR(obj->velocity->x(), 10 * std::sqrt(0.5), 0.02);
  EXPECT_NEAR(obj->velocity->y(), 10 * std::sqrt(0.5), 0.02);
}

}  // namespace
}  // namespace pxe::test

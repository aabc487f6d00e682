#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "pxe/math/PxMath.h"
#include "pxe/math/PxVelocity.h"

using pxe::PxMath;
using pxe::PxVelocity;

namespace {

TEST(PxMath, MaxAdd) {
  struct Case {
    int value, amount, max, min, expected;
  };
  const std::vector<Case> cases = {
      {5, 10, 12, 0, 12}, {5, -10, 12, 0, 0}, {5, -10, 12, -3, -3}, {5, 2, 12, 0, 7},
      {5, -5, 12, 0, 0},  // reaching min exactly gives min
      {5, 2, 3, 10, 3},   // crossed bounds: above max gives max
      {1, 1, 3, 10, 10},  // ... anything else gives min
      {std::numeric_limits<int>::max(), 1, 100, 0, 0},  // 32-bit wrap, no overflow trap
  };
  for (const Case& c : cases)
    EXPECT_EQ(PxMath::maxAdd(c.value, c.amount, c.max, c.min), c.expected)
        << c.value << " + " << c.amount << " in [" << c.min << ", " << c.max << "]";
}

TEST(PxMath, RemapToRange) {
  EXPECT_DOUBLE_EQ(PxMath::remapToRange(5, 0, 10, 100, 200), 150);
  EXPECT_DOUBLE_EQ(PxMath::remapToRange(15, 0, 10, 100, 200), 250);
  EXPECT_DOUBLE_EQ(PxMath::remapToRange(0.5, 0, 1, 0, 1.3), 0.65);
  // An empty source range must not divide by zero.
  EXPECT_EQ(PxMath::remapToRange(3, 2, 2, 7, 9), 7);
}

TEST(PxMath, RoundDecimal) {
  struct Case {
    double value;
    int precision;
    double expected;
  };
  const std::vector<Case> cases = {
      {1.23456, 2, 1.23}, {0.125, 2, 0.13}, {1.005, 2, 1},  // 1.005 * 100 is 100.49999999999999
      {7.6, 0, 8},        {2.5, 0, 3},      {-2.5, 0, -2}, {1.23456, 3, 1.235},
      {2.5, -1, 3},       {10, 3, 10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PxMath::roundDecimal(c.value, c.precision), c.expected) << c.value << " to " << c.precision;
  // A precision beyond what a double holds returns the value, quickly.
  EXPECT_EQ(PxMath::roundDecimal(1.5, 400), 1.5);
  EXPECT_EQ(PxMath::roundDecimal(1.5, std::numeric_limits<int>::max()), 1.5);
}

TEST(PxMath, BoundAndLerp) {
  EXPECT_EQ(PxMath::bound(5, 0, 3), 3);
  EXPECT_EQ(PxMath::bound(-1, 0, 3), 0);
  EXPECT_EQ(PxMath::bound(2, 0, 3), 2);
  EXPECT_EQ(PxMath::lerp(10, 20, 0.25), 12.5);
}

TEST(PxVelocity, ComputeVelocityTable) {
  struct Case {
    double velocity, acceleration, drag, max, elapsed, expected;
  };
  const std::vector<Case> cases = {
      {100, 0, 50, 0, 1, 50},      // drag slows
      {20, 0, 50, 0, 1, 0},        // drag stops, never reverses
      {-20, 0, 50, 0, 1, 0},       //
      {-100, 0, 50, 0, 0.5, -75},  // drag scales with time
      {0, 10, 50, 5, 1, 5},        // acceleration ignores drag, then the max clamps
      {-30, 0, 0, 10, 1, -10},     // clamp below
      {30, 0, 0, 0, 1, 30},        // max 0 is unlimited
      {3, 0, 0, 10, 1, 3},         // nothing acts
      {0, -4, 0, 0, 0.25, -1},     //
      {50, 0, 50, 0, 0, 50},       // no time, no change
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(PxVelocity::computeVelocity(c.velocity, c.acceleration, c.drag, c.max, c.elapsed), c.expected)
        << "v=" << c.velocity << " a=" << c.acceleration << " d=" << c.drag << " max=" << c.max
        << " t=" << c.elapsed;
}

}  // namespace

/*
 * Checks the easing curves against known values, looked up by name or called directly. Rounding is
 * tolerated in the table, while the later cases demand exact results at the midpoint and at the
 * ends of the exponential curves. The elastic curve also reads a shared, changeable period, which
 * a test has to put back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pxe/tweens/PxEase.h"

namespace pxe {
namespace {

TEST(PxEase, ValueTable) {
  struct Row {
    const char* name;
    double at[5];  // t = 0, 0.25, 0.5, 0.75, 1
  };
  const Row rows[] = {
      {"linear", {0, 0.25, 0.5, 0.75, 1}},
      {"quadIn", {0, 0.0625, 0.25, 0.5625, 1}},
      {"quadOut", {0, 0.4375, 0.75, 0.9375, 1}},
      {"quadInOut", {0, 0.125, 0.5, 0.875, 1}},
      {"cubeInOut", {0, 0.0625, 0.5, 0.9375, 1}},
      {"quartInOut", {0, 0.03125, 0.5, 0.96875, 1}},
      {"expoIn", {0.0009765625, std::pow(2, -7.5), 0.03125, std::pow(2, -2.5), 1}},
      {"expoInOut", {0.00048828125, 0.015625, 0.5, 0.984375, 0.99951171875}},
      {"circOut", {0, std::sqrt(0.4375), std::sqrt(0.75), std::sqrt(0.9375), 1}},
      {"elasticInOut", {0, -0.0625, 0.5, 1.0625, 1}},
  };
  for (const Row& row : rows) {
    PxEaseFunction f = PxEase::byName(row.name);
    // An unknown name gives null, so stop here before calling through it.
    ASSERT_NE(f, nullptr) << row.name;
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(f(i * 0.25), row.at[i], 1e-12) << row.name << " at " << i * 0.25;
  }
  EXPECT_EQ(PxEase::byName("bounceOut"), nullptr);
}

TEST(PxEase, BranchPointsAndExactValues) {
  // The middle is exact for every two-sided curve, whichever branch takes it.
  for (PxEaseFunction f : {PxEase::quadInOut, PxEase::cubeInOut, PxEase::quartInOut, PxEase::expoInOut,
                           PxEase::elasticInOut})
    EXPECT_EQ(f(0.5), 0.5);
  // The curve is 2 to the power 10 * (t - 1), so it starts at 2^-10 instead of 0. The two-sided
  // form starts at half of that, 2^-11, and ends as far below 1.
  EXPECT_EQ(PxEase::expoIn(0), 0.0009765625);  // no special case at 0
  EXPECT_EQ(PxEase::expoInOut(0), 0.00048828125);
  EXPECT_EQ(PxEase::expoInOut(1), 0.99951171875);
  EXPECT_NE(PxEase::elasticInOut(0), 0.0);  // about 5.7e-18
  EXPECT_NEAR(PxEase::elasticInOut(0), 5.7e-18, 1e-18);
  // Past t = 2 the root is taken of a negative number: 1 - 1.5 * 1.5 = -1.25.
  EXPECT_TRUE(std::isnan(PxEase::circOut(2.5)));
  EXPECT_GT(PxEase::elasticInOut(0.75), 1);  // overshoots inside the run
}

TEST(PxEase, ElasticPeriodIsReadOnEveryCall) {
  double before = PxEase::elasticInOut(0.3);
  PxEase::ELASTIC_PERIOD = 0.8;
  double after = PxEase::elasticInOut(0.3);
  // The period is shared by the whole process, so it is restored before later tests use the
  // elastic curve.
  PxEase::ELASTIC_PERIOD = 0.4;
  EXPECT_NE(before, after);
  EXPECT_EQ(PxEase::elasticInOut(0.3), before);
}

}  // namespace
}  // namespace pxe

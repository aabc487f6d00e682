#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "pxe/math/PxMatrix.h"

namespace pxe {
namespace {

TEST(PxMatrix, DefaultMapsEveryPointToItself) {
  PxMatrix m;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {3.5, -2.0}, {-100.0, 1e6}}) {
    kit::Point p = m.transformPoint(x, y);
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
  }
}

TEST(PxMatrix, QuarterTurnsAndTheCachedRotation) {
  PxMatrix m(1, 0, 0, 1, 5, 7);
  m.rotateByPositive90();  // (x, y) -> (-y, x), after the translation
  kit::Point p = m.transformPoint(1, 0);
  EXPECT_DOUBLE_EQ(p.x, -7);
  EXPECT_DOUBLE_EQ(p.y, 6);
  m.rotateByNegative90();
  p = m.transformPoint(1, 0);
  EXPECT_DOUBLE_EQ(p.x, 6);
  EXPECT_DOUBLE_EQ(p.y, 7);

  // Turning by cached cosine and sine equals turning by the angle.
  PxMatrix a(2, 0, 0, 3, 10, 20), b = a;
  double r = 30 * std::numbers::pi / 180;
  a.rotate(r);
  b.rotateWithTrig(std::cos(r), std::sin(r));
  EXPECT_EQ(a, b);
  // Positive angles turn clockwise on screen (y down): +x goes to +y.
  PxMatrix q;
  q.rotate(std::numbers::pi / 2);
  p = q.transformPoint(1, 0);
  EXPECT_NEAR(p.x, 0, 1e-12);
  EXPECT_NEAR(p.y, 1, 1e-12);
}

}  // namespace
}  // namespace pxe

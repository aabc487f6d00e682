/*
 * Pins the weight wife3 gives to a timing error, through its full, curved, straight and missed
 * ranges, and checks the erf approximation against std::erf.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/chart/EtternaFunctions.h"

namespace game::test {
namespace {

TEST(EtternaFunctions, Wife3WeightsByTimingError) {
  struct Case {
    double error, ts, rate, weight, tolerance;
  };
  // The straight part falls from 0 at 65 to -5.5 at 166, so 100 gives -5.5 x 35 / 101. At double
  // rate the limit drops to 83 but the zero point stays at 65, which puts half the loss at 74.
  const Case cases[] = {
      {0, 1, 1, 1, 0},
      {5, 1, 1, 1, 0},
      {20, 1, 1, 0.99494, 1e-5},          // erf(45 / 22.7)
      {65, 1, 1, 0, 1e-8},                 // erf(0): the approximation's own error
      {100, 1, 1, -1.90594, 1e-5},         // on the line from 65 to 166
      {115.5, 1, 1, -2.75, 1e-9},
      {166, 1, 1, -5.5, 0},
      {200, 1, 1, -5.5, 0},
      {109.3, 2, 1, 0, 0.001},             // zero point 65 x 2^0.75
      {332, 2, 1, -5.5, 1e-9},             // miss limit doubles with the scale
      {83, 1, 2, -5.5, 1e-9},              // and halves at double rate
      {74, 1, 2, -2.75, 1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.error << " ts " << c.ts << " rate " << c.rate);
    EXPECT_NEAR(EtternaFunctions::wife3(c.error, c.ts, c.rate), c.weight, c.tolerance);
  }
}

TEST(EtternaFunctions, LateHitsWeighLikeEarlyOnes) {
  // One error or more from each range, so the sign is shown not to matter in any of them.
  for (double e : {3.0, 20.0, 100.0, 150.0, 300.0}) {
    SCOPED_TRACE(e);
    EXPECT_EQ(EtternaFunctions::wife3(-e, 1), EtternaFunctions::wife3(e, 1));
  }
  EXPECT_NEAR(EtternaFunctions::wife3(-100, 1), -1.90594, 1e-5);
  EXPECT_EQ(EtternaFunctions::wife3(-3, 1), 1);
}

TEST(EtternaFunctions, ErfApproximation) {
  using E = EtternaFunctions;
  // At 0 the approximation reduces to 1 minus the sum of its coefficients, which leaves a tiny
  // remainder instead of an exact 0.
  EXPECT_NEAR(E::erf(0), 1 - (E::a1 + E::a2 + E::a3 + E::a4 + E::a5), 1e-15);
  EXPECT_NEAR(E::erf(0), 0, 1e-8);
  for (double x : {0.1, 0.5, 1.0, 1.98, 3.0}) {
    SCOPED_TRACE(x);
    // Exact equality, so comparing the positive side with std::erf covers the negative side too.
    EXPECT_EQ(E::erf(-x), -E::erf(x));
    EXPECT_NEAR(E::erf(x), std::erf(x), 1.5e-7);
  }
}

}  // namespace
}  // namespace game::test

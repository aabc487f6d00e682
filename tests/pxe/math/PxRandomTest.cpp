#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "pxe/math/PxRandom.h"

using pxe::PxRandom;

namespace {

TEST(PxRandom, KnownSequenceFromSeedOne) {
  PxRandom r(1);
  EXPECT_EQ(r.int_(), 48271);
  EXPECT_EQ(r.int_(), 182605794);
  EXPECT_EQ(r.int_(), 1291394886);
  EXPECT_EQ(r.initialSeed(), 1);
  EXPECT_EQ(r.internalSeed(), 1291394886);

  PxRandom f(1);
  EXPECT_EQ(f.float_(), 48271 / 2147483647.0);
  // int_ over a range uses the same state: floor(unit * count + low).
  PxRandom g(1);
  EXPECT_EQ(g.int_(10, 19), static_cast<int>(48271 / 2147483647.0 * 10 + 10));
  EXPECT_EQ(g.int_(0, 99), static_cast<int>(182605794 / 2147483647.0 * 100));
}

TEST(PxRandom, SeedsAreBounded) {
  struct Case {
    double seed;
    int expected;
  };
  const std::vector<Case> cases = {{0, 1},          {-5, 1}, {2147483647, 2147483646}, {1e12, 2147483646},
                                   {12.9, 12},      {1, 1},  {2147483646, 2147483646}};
  for (const Case& c : cases) {
    PxRandom r(c.seed);
    EXPECT_EQ(r.initialSeed(), c.expected) << c.seed;
    EXPECT_EQ(r.internalSeed(), c.expected) << c.seed;
  }
}

TEST(PxRandom, SeedlessSeedingUsesTheInjectedPlatformSource) {
  auto saved = PxRandom::platformRandom();
  PxRandom::platformRandom() = [] { return 0.5; };
  PxRandom r;
  EXPECT_EQ(r.initialSeed(), 1073741823);  // trunc(0.5 * 2147483647)
  r.int_();
  EXPECT_EQ(r.resetInitialSeed(0.0), 1);  // 0 is bounded up to 1
  EXPECT_EQ(r.internalSeed(), 1);
  PxRandom::platformRandom() = [] { return 0.999999999999; };
  EXPECT_EQ(r.resetInitialSeed(), 2147483646);
  PxRandom::platformRandom() = saved;
}

TEST(PxRandom, BoundRules) {
  PxRandom r(42);
  // Equal bounds return the bound without drawing.
  double state = r.internalSeed();
  EXPECT_EQ(r.int_(5, 5), 5);
  EXPECT_EQ(r.float_(2.5, 2.5), 2.5);
  EXPECT_EQ(r.internalSeed(), state);

  // Reversed bounds behave as ordered ones, draw for draw.
  PxRandom a(7), b(7);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(a.int_(10, 1), b.int_(1, 10));
    EXPECT_DOUBLE_EQ(a.float_(4, 2), b.float_(2, 4));
  }

  // Both ends are reachable for integers, the upper one never for floats.
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = r.int_(1, 6);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 6);
    seen.insert(v);
    double f = r.float_(2, 4);
    ASSERT_GE(f, 2);
    ASSERT_LT(f, 4);
  }
  EXPECT_EQ(seen.size(), 6u);

  // The widest span does not overflow.
  for (int i = 0; i < 100; ++i) r.int_(-2147483647 - 1, 2147483647);
}

TEST(PxRandom, ExcludedValuesAreDrawnAgainOneStepPerAttempt) {
  PxRandom r(3);
  for (int i = 0; i < 500; ++i) {
    int v = r.int_(0, 2, {1});
    ASSERT_TRUE(v == 0 || v == 2) << v;
  }
  // Each rejected draw costs one step: replay the raw sequence by hand.
  PxRandom raw(99), withExcludes(99);
  int steps = 0, expected;
  do {
    expected = raw.int_(0, 2);
    ++steps;
  } while (expected == 1);
  EXPECT_EQ(withExcludes.int_(0, 2, {1}), expected);
  EXPECT_EQ(withExcludes.internalSeed(), raw.internalSeed());

  // A list that leaves nothing free no longer hangs.
  int v = r.int_(0, 2, {0, 1, 2, 5});
  EXPECT_TRUE(v >= 0 && v <= 2);
  PxRandom tiny(5);
  double lo = 1.0, hi = std::nextafter(1.0, 2.0);
  double f = tiny.float_(lo, hi, {lo, hi});
  EXPECT_TRUE(f == lo || f == hi);
}

TEST(PxRandom, WeightedPick) {
  PxRandom r(11);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(r.weightedPick({0, 0, 5}), 2);
  double state = r.internalSeed();
  EXPECT_EQ(r.weightedPick({}), 0);
  EXPECT_EQ(r.internalSeed(), state);  // total 0: no draw
  EXPECT_EQ(r.weightedPick({1}), 0);
  EXPECT_NE(r.internalSeed(), state);  // total 1: one draw

  // Proportions follow the weights.
  int counts[2] = {0, 0};
  for (int i = 0; i < 4000; ++i) ++counts[r.weightedPick({1, 3})];
  EXPECT_NEAR(counts[1] / 4000.0, 0.75, 0.05);
}

TEST(PxRandom, GetObject) {
  PxRandom r(5);
  const std::vector<std::string> abc{"a", "b", "c"};
  const std::vector<std::string> none;
  EXPECT_EQ(r.getObject(none), nullptr);

  std::set<std::string> seen;
  for (int i = 0; i < 300; ++i) seen.insert(*r.getObject(abc, {}, 2, 0));  // indices exchanged
  EXPECT_EQ(seen.size(), 3u);

  double state = r.internalSeed();
  EXPECT_EQ(*r.getObject(abc, {}, 1, 1), "b");
  EXPECT_NE(r.internalSeed(), state);  // still one draw

  // Indices are clamped; weights pick within the range.
  for (int i = 0; i < 50; ++i) ASSERT_EQ(*r.getObject(abc, {5, 0, 0}, -4, 99), "a");
  for (int i = 0; i < 50; ++i) ASSERT_EQ(*r.getObject(abc, {0, 0, 1}, 1), "c");
}

TEST(PxRandom, BoolSignAndShuffle) {
  PxRandom r(8);
  for (int i = 0; i < 100; ++i) {
    ASSERT_FALSE(r.bool_(0));
    ASSERT_TRUE(r.bool_(100));
    ASSERT_EQ(r.sign(0), -1);
  }
  PxRandom a(21), b(21);
  EXPECT_EQ(a.bool_(30), b.float_(0, 100) < 30);

  std::vector<int> v{1, 2, 3, 4, 5, 6, 7, 8};
  PxRandom s1(9), s2(9);
  std::vector<int> w = v;
  s1.shuffle(v);
  s2.shuffle(w);
  EXPECT_EQ(v, w);  // deterministic
  std::vector<int> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace

/*
 * Checks the predicates that tell whether a colour transform changes colour or alpha, the helper
 * that replaces its four multipliers, and the drawing surface shared through the sprite helper.
 * Two small builders each fill one half of a transform and leave the other half at its defaults,
 * so a case varies only what it is about.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pxe/util/PxColorTransformUtil.h"
#include "pxe/util/PxSpriteUtil.h"

namespace pxe {
namespace {

kit::ColorTransform multipliers(double r, double g, double b, double a) {
  kit::ColorTransform t;
  t.redMultiplier = r, t.greenMultiplier = g, t.blueMultiplier = b, t.alphaMultiplier = a;
  return t;
}

kit::ColorTransform offsets(double r, double g, double b, double a) {
  kit::ColorTransform t;
  t.redOffset = r, t.greenOffset = g, t.blueOffset = b, t.alphaOffset = a;
  return t;
}

TEST(PxColorTransformUtil, TestsAreExactAndIgnoreWhatTheyDoNotName) {
  struct Case {
    const char* what;
    kit::ColorTransform t;
    bool rgbMultipliers, rgbaOffsets, rgbOffsets;
  };
  // The comparison with 1 has no tolerance, so 0.9999999 counts as a multiplier, and so does NaN
  // because it is unequal to everything. Alpha separates the predicates: an alpha multiplier alone
  // is not reported, and an alpha offset counts for the RGBA test but not for the RGB one.
  const Case cases[] = {
      {"identity", {}, false, false, false},
      {"alpha multiplier only", multipliers(1, 1, 1, 0.5), false, false, false},
      {"green multiplier", multipliers(1, 0.5, 1, 1), true, false, false},
      {"almost one", multipliers(0.9999999, 1, 1, 1), true, false, false},
      {"not a number", multipliers(1, 1, std::nan(""), 1), true, false, false},
      {"alpha offset only", offsets(0, 0, 0, 1), false, true, false},
      {"blue offset", offsets(0, 0, -3, 0), false, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PxColorTransformUtil::hasRGBMultipliers(c.t), c.rgbMultipliers) << c.what;
    EXPECT_EQ(PxColorTransformUtil::hasRGBAOffsets(c.t), c.rgbaOffsets) << c.what;
    EXPECT_EQ(PxColorTransformUtil::hasRGBOffsets(c.t), c.rgbOffsets) << c.what;
  }
}

TEST(PxColorTransformUtil, SetMultipliersKeepsOffsetsAndClampsNothing) {
  kit::ColorTransform t = offsets(1, 2, 3, 4);
  kit::ColorTransform& same = PxColorTransformUtil::setMultipliers(t, 1, 0, 0, 0.25);
  EXPECT_EQ(&same, &t);
  EXPECT_EQ(t.redMultiplier, 1);
  EXPECT_EQ(t.greenMultiplier, 0);
  EXPECT_EQ(t.blueMultiplier, 0);
  EXPECT_EQ(t.alphaMultiplier, 0.25);
  EXPECT_EQ(t.alphaOffset, 4);
  // Values outside 0 to 1 must be stored as given.
  PxColorTransformUtil::setMultipliers(t, 2, -1, 0, 0);
  EXPECT_EQ(t.redMultiplier, 2);
  EXPECT_EQ(t.greenMultiplier, -1);
}

TEST(PxSpriteUtil, OneSharedSurface) {
  EXPECT_EQ(PxSpriteUtil::flashGfxSprite(), PxSpriteUtil::flashGfxSprite());
  EXPECT_EQ(&PxSpriteUtil::flashGfx(), &PxSpriteUtil::flashGfxSprite()->graphics());
}

}  // namespace
}  // namespace pxe

/*
 * Writes multipliers into a colour transform and tests whether its multipliers or offsets differ
 * from neutral, which is 1 for a multiplier and 0 for an offset.
 */
#include "pxe/util/PxColorTransformUtil.h"

namespace pxe {

kit::ColorTransform& PxColorTransformUtil::setMultipliers(kit::ColorTransform& transform, double red, double green,
                                                          double blue, double alpha) {
  transform.redMultiplier = red;
  transform.greenMultiplier = green;
  transform.blueMultiplier = blue;
  transform.alphaMultiplier = alpha;
  return transform;
}

// Multipliers of 1, 1, 1 with an alpha of 0.5 give false, so a pure fade has to be detected
// separately.
bool PxColorTransformUtil::hasRGBMultipliers(const kit::ColorTransform& t) {
  return t.redMultiplier != 1 || t.greenMultiplier != 1 || t.blueMultiplier != 1;
}

bool PxColorTransformUtil::hasRGBAOffsets(const kit::ColorTransform& t) {
  return hasRGBOffsets(t) || t.alphaOffset != 0;
}

bool PxColorTransformUtil::hasRGBOffsets(const kit::ColorTransform& t) {
  return t.redOffset != 0 || t.greenOffset != 0 || t.blueOffset != 0;
}

}  // namespace pxe

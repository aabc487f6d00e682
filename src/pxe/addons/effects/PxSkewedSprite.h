#pragma once

#include <memory>

#include "platform/geom/Geom.h"
#include "pxe/PxSprite.h"

namespace pxe {

// A sprite sheared along x and y by angles in degrees, or drawn through a
// caller's matrix in place of its own rotation and skew. Only how the draw
// matrix is built changes; a shader set on it is not used.
class PxSkewedSprite : public PxSprite {
  KIT_CLASS(PxSkewedSprite)
  explicit PxSkewedSprite(double x = 0, double y = 0, const PxGraphicAsset& graphic = {});
  ~PxSkewedSprite() override;

  // Degrees: x shears along x (each unit of y moves x by tan(skew.x)), y along y.
  std::shared_ptr<PxPoint> skew;
  // Used instead of rotation and skew while matrixExposed is set; origin,
  // scale, flips and position still apply around it.
  kit::Matrix transformMatrix;
  bool matrixExposed = false;
  kit::Matrix _skewMatrix;

  void updateSkewMatrix();
  // Never in tile mode; in blit mode only when unskewed and not exposed.
  bool isSimpleRender(const std::shared_ptr<PxCamera>& camera = nullptr) override;
  void drawComplex(const std::shared_ptr<PxCamera>& camera) override;
  void destroy() override;
};

}  // namespace pxe

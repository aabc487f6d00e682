#pragma once

#include "platform/geom/Geom.h"

namespace pxe {

// The engine's 2D affine matrix: the platform matrix (a, b, c, d, tx, ty),
// mapping (x, y) to (a*x + c*y + tx, b*x + d*y + ty) with y growing down. A
// plain value; sprites, cameras and frames keep one each and reuse it.
class PxMatrix : public kit::Matrix {
 public:
  constexpr PxMatrix(double a = 1, double b = 0, double c = 0, double d = 1, double tx = 0, double ty = 0)
      : kit::Matrix{a, b, c, d, tx, ty} {}
  constexpr PxMatrix(const kit::Matrix& m) : kit::Matrix(m) {}

  // (x, y) goes to (-y, x): a clockwise quarter turn on screen, applied
  // after what the matrix already does.
  void rotateByPositive90() {
    double a1 = -b, b1 = a, c1 = -d, d1 = c, tx1 = -ty, ty1 = tx;
    a = a1, b = b1, c = c1, d = d1, tx = tx1, ty = ty1;
  }
  // (x, y) goes to (y, -x): the quarter turn back.
  void rotateByNegative90() {
    double a1 = b, b1 = -a, c1 = d, d1 = -c, tx1 = ty, ty1 = -tx;
    a = a1, b = b1, c = c1, d = d1, tx = tx1, ty = ty1;
  }
};

}  // namespace pxe

/*
 * Builds the draw matrix of a sprite with a shear added after scale and rotation, or with the
 * caller's matrix in place of both rotation and shear. The simple-render test sends every sprite
 * that needs this matrix to drawComplex, which recomputes the shear on each draw, so changes to
 * skew need no notification.
 */
#include "pxe/addons/effects/PxSkewedSprite.h"

#include <cmath>
#include <numbers>

#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/graphics/frames/PxFrame.h"

namespace pxe {

KIT_BIND(PxSkewedSprite, PxSprite, "pxe.addons.effects.PxSkewedSprite") {
  b.field("skew", &PxSkewedSprite::skew);
  b.field("matrixExposed", &PxSkewedSprite::matrixExposed);
  b.method("updateSkewMatrix", &PxSkewedSprite::updateSkewMatrix);
}

PxSkewedSprite::PxSkewedSprite(double x, double y, const PxGraphicAsset& graphic)
    : PxSprite(x, y, graphic), skew(PxPoint::get(0, 0)) {}

PxSkewedSprite::~PxSkewedSprite() = default;

void PxSkewedSprite::updateSkewMatrix() {
  _skewMatrix.identity();
  if (skew && (skew->x() != 0 || skew->y() != 0)) {
    // b moves y by x and c moves x by y. A skew.x of 45 gives c = 1, so a point 10 below the
    // origin shifts 10 along x. The tangent grows without bound towards 90 degrees.
    _skewMatrix.b = std::tan(skew->y() * std::numbers::pi / 180);
    _skewMatrix.c = std::tan(skew->x() * std::numbers::pi / 180);
  }
}

bool PxSkewedSprite::isSimpleRender(const std::shared_ptr<PxCamera>& camera) {
  if (PxG::renderTile) return false;
  return isSimpleRenderBlit(camera) && skew && skew->x() == 0 && skew->y() == 0 && !matrixExposed;
}

void PxSkewedSprite::drawComplex(const std::shared_ptr<PxCamera>& camera) {
  _frame->prepareMatrix(_matrix, PxFrameAngle::ANGLE_0, requestedFlipX(), requestedFlipY());
  // Scale, rotation and shear all pivot on the origin, so it is moved to 0, 0 first and added back
  // through _point below.
  _matrix.translate(-origin->x(), -origin->y());
  _matrix.scale(scale->x(), scale->y());
  if (matrixExposed) {
    _matrix.concat(transformMatrix);
  } else {
    // Frames with baked rotation are already turned, so rotating the matrix too would turn them
    // twice.
    if (bakedRotationAngle <= 0) {
      if (_angleChanged) {
        double radians = angle() * (std::numbers::pi / 180);
        _sinAngle = std::sin(radians);
        _cosAngle = std::cos(radians);
        _angleChanged = false;
      }
      if (angle() != 0) _matrix.rotateWithTrig(_cosAngle, _sinAngle);
    }
    updateSkewMatrix();
    _matrix.concat(_skewMatrix);
  }
  _point->set(_point->x() + origin->x(), _point->y() + origin->y());
  // Rounding comes after the origin is added, so the final translation is a whole number of
  // pixels.
  if (isPixelPerfectRender(camera)) _point->set(std::floor(_point->x()), std::floor(_point->y()));
  _matrix.translate(_point->x(), _point->y());
  camera->drawPixels(_frame.get(), framePixels, _matrix, drawnColorTransform(), blend(), antialiasing());
}

void PxSkewedSprite::destroy() {
  if (skew) skew->put();
  skew = nullptr;
  PxSprite::destroy();
}

}  // namespace pxe

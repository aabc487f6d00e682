/*
 * Checks the matrices PxSkewedSprite builds, first the skew alone and then the full matrix left
 * behind by a draw. The expected translations come from moving the origin to zero, applying the
 * transforms, then adding position plus origin. Sprites are 10 x 10, which puts that origin at (5,
 * 5).
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EffectsTestSupport.h"
#include "pxe/addons/effects/PxSkewedSprite.h"

namespace pxe::test {
namespace {

using SkewTest = EffectsTest;

std::shared_ptr<PxSkewedSprite> tenByTen(double x, double y) {
  auto s = std::make_shared<PxSkewedSprite>(x, y);
  s->makeGraphic(10, 10, 0xFFFFFFFF, true);
  return s;
}

void expectMatrix(const kit::Matrix& m, double a, double b, double c, double d, double tx, double ty) {
  EXPECT_NEAR(m.a, a, 1e-9);
  EXPECT_NEAR(m.b, b, 1e-9);
  EXPECT_NEAR(m.c, c, 1e-9);
  EXPECT_NEAR(m.d, d, 1e-9);
  EXPECT_NEAR(m.tx, tx, 1e-9);
  EXPECT_NEAR(m.ty, ty, 1e-9);
}

TEST_F(SkewTest, SkewAnglesGiveTheirTangents) {
  auto s = tenByTen(0, 0);
  s->updateSkewMatrix();
  expectMatrix(s->_skewMatrix, 1, 0, 0, 1, 0, 0);
  s->skew->set(45, 0);
  s->updateSkewMatrix();
  expectMatrix(s->_skewMatrix, 1, 0, 1, 1, 0, 0);
  s->skew->set(-30, 60);
  s->updateSkewMatrix();
  // Skew x lands in c as a tangent and skew y in b, so -30 and 60 degrees must not swap places.
  expectMatrix(s->_skewMatrix, 1, std::tan(M_PI / 3), std::tan(-M_PI / 6), 1, 0, 0);
}

// The draw matrix, from the sprite's last draw on the default camera.
TEST_F(SkewTest, TheDrawMatrixShearsAboutTheOrigin) {
  auto s = tenByTen(20, 10);
  s->skew->set(45, 0);
  s->draw();
  // Each unit of y moves x by one, around the origin (5, 5).
  expectMatrix(s->_matrix, 1, 0, 1, 1, 15, 10);
  s->skew->set(0, 0);
  s->set_angle(90);
  s->draw();
  // A quarter turn takes (-5, -5) to (5, -5), and adding (25, 15) gives (30, 10).
  expectMatrix(s->_matrix, 0, 1, -1, 0, 30, 10);
}

TEST_F(SkewTest, AnExposedMatrixReplacesRotationAndSkew) {
  auto s = tenByTen(20, 30);
  s->set_angle(45);
  s->skew->set(10, 10);
  s->matrixExposed = true;
  s->transformMatrix = kit::Matrix{2, 0, 0, 2, 0, 0};
  s->scale->set(1, 3);
  s->draw();
  // Origin (5, 5), scale (1, 3), then the exposed doubling.
  expectMatrix(s->_matrix, 2, 0, 0, 6, -10 + 25, -30 + 35);
}

TEST_F(SkewTest, ABakedRotationKeepsTheAngleOutButNotTheSkew) {
  auto s = tenByTen(0, 0);
  s->bakedRotationAngle = 10;
  s->set_angle(90);
  s->skew->set(45, 0);
  s->draw();
  // An applied angle of 90 would make a zero. Only the shear remains: (-5, -5) becomes (-10, -5),
  // plus (5, 5).
  expectMatrix(s->_matrix, 1, 0, 1, 1, -5, 0);
}

TEST_F(SkewTest, TileModeNeverDrawsSimply) {
  auto s = tenByTen(0, 0);
  EXPECT_FALSE(s->isSimpleRender(PxG::camera));
  s->destroy();
  EXPECT_FALSE(s->skew);
}

}  // namespace
}  // namespace pxe::test

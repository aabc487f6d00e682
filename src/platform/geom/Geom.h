#pragma once

#include <algorithm>
#include <cmath>

namespace kit {

struct Point {
  double x = 0, y = 0;
};

struct Rectangle {
  double x = 0, y = 0, width = 0, height = 0;
  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool isEmpty() const { return width <= 0 || height <= 0; }
  bool contains(double px, double py) const { return px >= x && py >= y && px < right() && py < bottom(); }
  Rectangle intersection(const Rectangle& o) const {
    double l = std::max(x, o.x), t = std::max(y, o.y);
    double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
  }
  bool operator==(const Rectangle&) const = default;
};

// 2D affine matrix mapping (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  void identity() { *this = Matrix(); }
  void translate(double dx, double dy) {
    tx += dx;
    ty += dy;
  }
  void scale(double sx, double sy) {
    a *= sx;
    b *= sy;
    c *= sx;
    d *= sy;
    tx *= sx;
    ty *= sy;
  }
  // Rotation by `radians`, applied after the current transform.
  void rotate(double radians) {
    double cs = std::cos(radians), sn = std::sin(radians);
    rotateWithTrig(cs, sn);
  }
  void rotateWithTrig(double cs, double sn) {
    double a1 = a * cs - b * sn, b1 = a * sn + b * cs;
    double c1 = c * cs - d * sn, d1 = c * sn + d * cs;
    double tx1 = tx * cs - ty * sn, ty1 = tx * sn + ty * cs;
    a = a1, b = b1, c = c1, d = d1, tx = tx1, ty = ty1;
  }
  // this = this followed by m.
  void concat(const Matrix& m) {
    double a1 = a * m.a + b * m.c, b1 = a * m.b + b * m.d;
    double c1 = c * m.a + d * m.c, d1 = c * m.b + d * m.d;
    double tx1 = tx * m.a + ty * m.c + m.tx, ty1 = tx * m.b + ty * m.d + m.ty;
    a = a1, b = b1, c = c1, d = d1, tx = tx1, ty = ty1;
  }
  bool invert() {
    double det = a * d - b * c;
    if (det == 0) {
      *this = Matrix{0, 0, 0, 0, -tx, -ty};
      return false;
    }
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    double itx = -(ia * tx + ic * ty), ity = -(ib * tx + id * ty);
    a = ia, b = ib, c = ic, d = id, tx = itx, ty = ity;
    return true;
  }
  Point transformPoint(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
  // The box of a gradient fill: the gradient's span (-819.2 .. 819.2 along
  // its x) stretched over width x height, turned by `rotation` radians about
  // the box centre and moved by (x, y).
  void createGradientBox(double width, double height, double rotation = 0, double x = 0, double y = 0) {
    double cs = std::cos(rotation), sn = std::sin(rotation);
    a = cs * width / 1638.4;
    b = sn * height / 1638.4;
    c = -sn * width / 1638.4;
    d = cs * height / 1638.4;
    tx = x + width / 2;
    ty = y + height / 2;
  }
  bool operator==(const Matrix&) const = default;
};

// Per-channel multipliers and offsets; offsets in 0..255 units.
struct ColorTransform {
  double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
  double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

  bool isIdentity() const {
    return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 && alphaMultiplier == 1 &&
           redOffset == 0 && greenOffset == 0 && blueOffset == 0 && alphaOffset == 0;
  }
  // this = this applied after `second`... i.e. the result of applying `second` then this.
  void concat(const ColorTransform& second) {
    redOffset += second.redOffset * redMultiplier;
    greenOffset += second.greenOffset * greenMultiplier;
    blueOffset += second.blueOffset * blueMultiplier;
    alphaOffset += second.alphaOffset * alphaMultiplier;
    redMultiplier *= second.redMultiplier;
    greenMultiplier *= second.greenMultiplier;
    blueMultiplier *= second.blueMultiplier;
    alphaMultiplier *= second.alphaMultiplier;
  }
  bool operator==(const ColorTransform&) const = default;
};

enum class BlendMode { Normal, Add, Multiply, Screen, Alpha, Darken, Difference, Erase, Hardlight, Invert, Layer,
                       Lighten, Overlay, Subtract, Shader };

}  // namespace kit

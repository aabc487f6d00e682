/*
 * Paints a finished layout into a bitmap. The draw call walks lines and glyphs, asks the font for
 * a coverage image already transformed to target pixels, and hands it to a Painter, which also
 * fills underlines. Painter narrows the work to a pixel rectangle once, then maps each covered
 * pixel's centre back to field coordinates to test it against the field's box. Glyphs and
 * underlines end in the same plotting step, so colour transform and blending are identical for
 * both.
 */
#include "platform/text/TextRasterizer.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/BitmapData.h"
#include "platform/gfx/PixelMath.h"

namespace kit {
namespace {

// The straight colour of one text style, and the colour transform that
// turns each glyph pixel's coverage into its final colour.
struct Ink {
  // Its alpha is replaced by the coverage of each pixel in plot.
  pixel::Rgba color;
  // Null when there is nothing to transform, which lets plot skip that step.
  const ColorTransform* ct;
};

// The bounding box of a rectangle after a transform.
Rectangle boundsOf(const Matrix& m, const Rectangle& r) {
  // All four corners are needed because rotation or skew can make any of them the extreme one. A
  // 10 x 4 box turned by 90 degrees gets bounds 4 wide and 10 high.
  Point c[4] = {m.transformPoint(r.x, r.y), m.transformPoint(r.right(), r.y), m.transformPoint(r.x, r.bottom()),
                m.transformPoint(r.right(), r.bottom())};
  double x0 = c[0].x, y0 = c[0].y, x1 = x0, y1 = y0;
  for (const Point& p : c) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// A pixel coordinate kept within lo..hi before it becomes an int (NaN: lo).
int pixelIn(double v, int lo, int hi) {
  // Written as a negated comparison so that NaN, which fails every ordering test, lands here.
  // Converting NaN or an out-of-range double to int would be undefined.
  if (!(v > lo)) return lo;
  return v < hi ? static_cast<int>(v) : hi;
}

// Plots coverage into the target, inside the field's box and the clip.
class Painter {
 public:
  Painter(BitmapData& t, const Matrix& m, double fieldWidth, double fieldHeight, const Rectangle* clip)
      : t_(t), inv_(m), w_(fieldWidth), h_(fieldHeight) {
    // A matrix that flattens the field to a line or point has no inverse; empty() then reports
    // true and nothing is plotted.
    invertible_ = inv_.invert();
    // Pixel bounds: the target, the clip, and the field box's bounding box.
    double x0 = 0, y0 = 0, x1 = t.width(), y1 = t.height();
    if (clip) {
      x0 = std::max(x0, clip->x), y0 = std::max(y0, clip->y);
      x1 = std::min(x1, clip->right()), y1 = std::min(y1, clip->bottom());
    }
    Rectangle box = boundsOf(m, Rectangle{0, 0, w_, h_});
    // Bounds are rounded outwards, so edges at 10.3 and 20.2 give pixels 10 up to, but not
    // including, 21. The exact edge of the field's box is tested per pixel in plot.
    x0_ = pixelIn(std::floor(std::max(x0, box.left())), 0, t.width());
    y0_ = pixelIn(std::floor(std::max(y0, box.top())), 0, t.height());
    x1_ = pixelIn(std::ceil(std::min(x1, box.right())), 0, t.width());
    y1_ = pixelIn(std::ceil(std::min(y1, box.bottom())), 0, t.height());
  }

  bool empty() const { return !invertible_ || x0_ >= x1_ || y0_ >= y1_; }

  void glyph(const GlyphImage& img, const Ink& ink) {
    // The image's left and top are target pixels, so intersecting with the bounds also keeps the
    // coverage index inside the image.
    int rx0 = std::max(img.left, x0_), ry0 = std::max(img.top, y0_);
    int rx1 = std::min(img.left + img.width, x1_), ry1 = std::min(img.top + img.height, y1_);
    for (int y = ry0; y < ry1; ++y)
      for (int x = rx0; x < rx1; ++x) plot(x, y, img.coverage[(y - img.top) * img.width + (x - img.left)], ink);
  }

  // A rectangle of field coordinates, filled fully where pixel centres fall.
  void rect(const Matrix& m, const Rectangle& r, const Ink& ink) {
    // The bounding box just limits the loop. The test on the inverse-mapped pixel centre decides,
    // which keeps a rotated underline slanted instead of filling its whole box.
    Rectangle box = boundsOf(m, r);
    int rx0 = pixelIn(std::floor(box.left()), x0_, x1_), ry0 = pixelIn(std::floor(box.top()), y0_, y1_);
    int rx1 = pixelIn(std::ceil(box.right()), x0_, x1_), ry1 = pixelIn(std::ceil(box.bottom()), y0_, y1_);
    for (int y = ry0; y < ry1; ++y)
      for (int x = rx0; x < rx1; ++x) {
        Point p = inv_.transformPoint(x + 0.5, y + 0.5);
        if (r.contains(p.x, p.y)) plot(x, y, 255, ink);
      }
  }

 private:
  void plot(int x, int y, int coverage, const Ink& ink) {
    if (coverage == 0) return;
    Point p = inv_.transformPoint(x + 0.5, y + 0.5);
    // The right and bottom edges are exclusive: unscaled, in a field 100 wide, pixel 99 has its
    // centre at 99.5 and is drawn, while pixel 100 is not.
    if (p.x < 0 || p.y < 0 || p.x >= w_ || p.y >= h_) return;
    pixel::Rgba src = ink.color;
    // Coverage becomes opacity, so 128 gives about 0.5. This precedes the colour transform, which
    // may then change the alpha as well.
    src.a = coverage / 255.0f;
    if (ink.ct) src = pixel::transformed(src, *ink.ct);
    if (src.a <= 0) return;
    uint32_t& dst = t_.pixels()[static_cast<ptrdiff_t>(y) * t_.width() + x];
    // The bitmap holds straight colours but the blend works on premultiplied ones, hence the
    // conversion on the way in and back again before packing.
    pixel::Rgba out = pixel::blend(pixel::premultiplied(src), pixel::premultiplied(pixel::unpack(dst)), BlendMode::Normal);
    dst = pixel::pack(pixel::unpremultiplied(out));
  }

  BitmapData& t_;
  Matrix inv_;
  bool invertible_ = false;
  double w_, h_;
  int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
};

Ink inkFor(uint32_t rgb, const ColorTransform* ct) {
  return Ink{pixel::unpack(0xFF000000u | rgb), ct && !ct->isIdentity() ? ct : nullptr};
}

}  // namespace

void TextRasterizer::draw(const TextLayout& layout, double fieldWidth, double fieldHeight, BitmapData& target,
                          const Matrix& m, const ColorTransform* ct, const Rectangle* clip) {
  bool finite = std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
                std::isfinite(m.tx) && std::isfinite(m.ty) && std::isfinite(fieldWidth) && std::isfinite(fieldHeight);
  // Non-finite values are refused up front, before any bounds or glyph positions are computed from
  // them.
  if (!target.pixels() || !finite) return;
  Painter painter(target, m, fieldWidth, fieldHeight, clip);
  if (painter.empty()) return;
  // One image is reused as the output buffer for all glyphs.
  GlyphImage img;
  for (const TextLine& line : layout.lines()) {
    for (const PlacedGlyph& g : line.glyphs) {
      const TextStyle& s = layout.styles()[g.style];
      if (!s.font) continue;
      Ink ink = inkFor(s.color, ct);
      // Spaces and control characters have no image to draw, but still reach the underline below,
      // so an underline continues across spaces.
      if (g.c > U' ' && s.font->renderGlyph(g.c, s.size, s.bold, s.italic, m,
                                            m.transformPoint(g.x, line.baseline()), img))
        painter.glyph(img, ink);
      if (s.underline)
        painter.rect(m, Rectangle{g.x, line.baseline() + s.metrics.underlinePosition, g.advance,
                                  s.metrics.underlineThickness},
                     ink);
    }
  }
  // Reported once after all lines; the early returns above leave the bitmap unmarked.
  target.markChanged();
}

}  // namespace kit

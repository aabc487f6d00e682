/*
 * Rasterises a list of shapes given as JSON. Each entry is parsed and checked once, before any
 * pixel is drawn, and afterwards only answers whether a point lies inside it. The painter asks
 * this for a grid of samples in each pixel, lets the last shape over a sample win, and averages
 * the samples into one colour and alpha. Hard-edged shapes are asked once a pixel, at its centre,
 * and that answer serves for all its samples.
 */
#include "ShapePainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace assetgen::ShapePainter {

namespace {

constexpr int kSamples = 16;  // per side of a pixel, for anti-aliased shapes

enum class Kind { Rect, Frame, Line, Polygon, Ring };

// Projects the point onto the segment and limits t to [0, 1], so beyond an end the distance is to
// that end point, which gives lines their round ends. For (5, 3) and the segment (0, 0) to (10,
// 0), t is 50 / 100 and the distance 3. A segment of no length counts as its start point.
double distanceToSegment(double px, double py, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0, lengthSquared = dx * dx + dy * dy;
  double t = lengthSquared > 0 ? ((px - x0) * dx + (py - y0) * dy) / lengthSquared : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

// A checked shape. The constructor throws on bad input, so the point tests can index the
// coordinates without checking them again.
class Shape {
 public:
  Shape(const nlohmann::json& s, int pictureWidth, int pictureHeight)
      : pictureWidth_(pictureWidth), pictureHeight_(pictureHeight) {
    static const std::pair<const char*, Kind> kKinds[] = {
        {"rect", Kind::Rect}, {"frame", Kind::Frame}, {"line", Kind::Line},
        {"polygon", Kind::Polygon}, {"ring", Kind::Ring}};
    // Counting the matches rejects an entry with two geometry keys as well as one with none.
    int found = 0;
    for (const auto& [key, kind] : kKinds)
      if (s.contains(key)) {
        kind_ = kind;
        points_ = s.at(key).get<std::vector<double>>();
        ++found;
      }
    if (found != 1) fail(s, "needs exactly one of rect, frame, line, polygon, ring");
    // Zero stands for a free length: lines and polygons take any even count from 4 up, that is,
    // two or more points.
    const size_t wanted = kind_ == Kind::Ring ? 3 : kind_ == Kind::Rect || kind_ == Kind::Frame ? 4 : 0;
    if (wanted ? points_.size() != wanted : points_.size() < 4 || points_.size() % 2)
      fail(s, "has the wrong number of coordinates");
    width_ = s.value("width", 1.0);
    aa_ = s.value("aa", false);
    const std::string colour = s.value("colour", std::string("FFFFFF"));
    // Checked before the conversion because std::stoul stops quietly at the first character that
    // is not a digit, and also takes a sign.
    if (colour.size() != 6 || colour.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
      fail(s, "has a colour that is not RRGGBB");
    colour_ = rgb(static_cast<uint32_t>(std::stoul(colour, nullptr, 16)));
    // Clamped before the cast, or an alpha of 300 would wrap to 44.
    colour_.a = static_cast<uint8_t>(std::clamp(s.value("alpha", 255), 0, 255));
    const std::string mirror = s.value("mirror", "");
    if (mirror != "" && mirror != "x" && mirror != "y" && mirror != "xy") fail(s, "mirrors by \"" + mirror + "\"");
    mirrorX_ = mirror.find('x') != std::string::npos;
    mirrorY_ = mirror.find('y') != std::string::npos;
    if (s.contains("gap")) {
      const auto gap = s.at("gap").get<std::vector<double>>();
      if (gap.size() != 2) fail(s, "needs a gap of two angles");
      gap_ = true;
      gapFrom_ = gap[0];
      gapTo_ = gap[1];
    }
  }

  bool antiAliased() const { return aa_; }
  Rgba colour() const { return colour_; }

  // Mirrors the point instead of the shape: in a picture 100 wide, x = 10 is also looked up at 90.
  // With both mirrors on, the diagonally opposite point is tested too.
  bool contains(double x, double y) const {
    const double mx = pictureWidth_ - x, my = pictureHeight_ - y;
    return containsOnce(x, y) || (mirrorX_ && containsOnce(mx, y)) || (mirrorY_ && containsOnce(x, my)) ||
           (mirrorX_ && mirrorY_ && containsOnce(mx, my));
  }

 private:
  [[noreturn]] static void fail(const nlohmann::json& s, const std::string& why) {
    throw std::runtime_error("shape " + s.dump() + " " + why);
  }

  bool containsOnce(double x, double y) const {
    const std::vector<double>& p = points_;
    switch (kind_) {
      case Kind::Rect:
        // The right and bottom edges are left out, so that rectangles placed side by side share no
        // point.
        return x >= p[0] && x < p[0] + p[2] && y >= p[1] && y < p[1] + p[3];
      case Kind::Frame: {
        const bool outer = x >= p[0] && x < p[0] + p[2] && y >= p[1] && y < p[1] + p[3];
        // When the outline is at least half as wide as the rectangle, the inner part is empty and
        // the frame comes out filled.
        const bool inner = x >= p[0] + width_ && x < p[0] + p[2] - width_ && y >= p[1] + width_ &&
                           y < p[1] + p[3] - width_;
        return outer && !inner;
      }
      case Kind::Line:
        for (size_t i = 0; i + 3 < p.size(); i += 2)
          if (distanceToSegment(x, y, p[i], p[i + 1], p[i + 2], p[i + 3]) <= width_ / 2) return true;
        return false;
      case Kind::Polygon: {
        bool inside = false;
        const size_t n = p.size() / 2;
        // Follows a ray to the right and flips the state at each edge it crosses. j trails i and
        // starts at the last point, which closes the polygon. The height test skips level edges,
        // so the division never sees a zero.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
          const double xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
          if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside;
      }
      case Kind::Ring: {
        const double dx = x - p[0], dy = y - p[1];
        // The width is split evenly about the radius: radius 10 and width 2 cover distances from 9
        // to 11.
        if (std::fabs(std::hypot(dx, dy) - p[2]) > width_ / 2) return false;
        if (!gap_) return true;
        // Screen y grows downwards, so the angle turns clockwise.
        double angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
        // atan2 gives -180 to 180, while the gap is compared in 0 to 360: -90 becomes 270.
        if (angle < 0) angle += 360.0;
        // A start greater than the end means that the gap runs through 0: from 350 to 10 it leaves
        // out both 355 and 5.
        const bool inGap =
            gapFrom_ <= gapTo_ ? angle >= gapFrom_ && angle < gapTo_ : angle >= gapFrom_ || angle < gapTo_;
        return !inGap;
      }
    }
    return false;
  }

  int pictureWidth_, pictureHeight_;
  Kind kind_ = Kind::Rect;
  std::vector<double> points_;
  double width_ = 1;
  bool aa_ = false;
  Rgba colour_;
  bool mirrorX_ = false, mirrorY_ = false;
  bool gap_ = false;
  double gapFrom_ = 0, gapTo_ = 0;
};

}  // namespace

Canvas paint(const nlohmann::json& list, int width, int height) {
  std::vector<Shape> shapes;
  for (const auto& s : list) shapes.emplace_back(s, width, height);
  Canvas c(width, height);
  std::vector<bool> atCentre(shapes.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      for (size_t i = 0; i < shapes.size(); ++i) atCentre[i] = shapes[i].contains(x + 0.5, y + 0.5);
      // Every sample takes the colour of the last shape over it; the pixel is
      // their average, weighted by alpha so that clear samples add no colour.
      long alphaSum = 0, redSum = 0, greenSum = 0, blueSum = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const double px = x + (sx + 0.5) / kSamples, py = y + (sy + 0.5) / kSamples;
          const Shape* top = nullptr;
          // The loop runs to the end on purpose, as a later shape must replace an earlier one. A
          // half-clear shape therefore hides what is below it instead of blending with it.
          for (size_t i = 0; i < shapes.size(); ++i)
            if (shapes[i].antiAliased() ? shapes[i].contains(px, py) : atCentre[i]) top = &shapes[i];
          if (!top) continue;
          const Rgba s = top->colour();
          alphaSum += s.a;
          redSum += s.r * s.a;
          greenSum += s.g * s.a;
          blueSum += s.b * s.a;
        }
      if (alphaSum == 0) continue;
      const long n = kSamples * kSamples;
      // Adding half the divisor rounds to nearest. If opaque white covers 128 of the 256 samples,
      // alphaSum is 32640, the alpha 128 and each channel still 255, so edges fade without
      // darkening.
      auto channel = [alphaSum](long sum) { return static_cast<uint8_t>((sum + alphaSum / 2) / alphaSum); };
      const auto alpha = static_cast<uint8_t>((alphaSum + n / 2) / n);
      c.set(x, y, Rgba{channel(redSum), channel(greenSum), channel(blueSum), alpha});
    }
  return c;
}

}  // namespace assetgen::ShapePainter

#include "ArrowPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>

namespace assetgen::ArrowPainter {

namespace {

struct Point {
  double x, y;
};

// The arrow pointing right, in units of its radius; the outline is rounded
// by kRound, which brings the tip to 0.98.
constexpr std::array<Point, 7> kArrow{{{0.90, 0.0},
                                       {0.04, -0.84},
                                       {0.04, -0.34},
                                       {-0.80, -0.34},
                                       {-0.80, 0.34},
                                       {0.04, 0.34},
                                       {0.04, 0.84}}};
constexpr double kRound = 0.08;

// Screen angle of each lane's arrow, turning clockwise from "right".
constexpr std::array<double, 4> kLaneAngle{180, 90, 270, 0};

double segmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Signed distance to the rounded arrow: negative inside.
double arrowDistance(Point p) {
  double d = 1e9;
  bool inside = false;
  for (size_t i = 0, j = kArrow.size() - 1; i < kArrow.size(); j = i++) {
    const Point a = kArrow[i], b = kArrow[j];
    d = std::min(d, segmentDistance(p, a, b));
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return (inside ? -d : d) - kRound;
}

Rgba mix(Rgba a, Rgba b, double t) {
  auto channel = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a)};
}

// Layers of a shape by signed distance in pixels: each covers where the
// distance is below its limit.
class Layers {
 public:
  Layers(Canvas& canvas, bool pixelated) : canvas_(canvas), pixelated_(pixelated) {}
  void paint(int x, int y, double d, double limit, Rgba colour) const {
    canvas_.blendInside(x, y, d, limit, colour, pixelated_);
  }

 private:
  Canvas& canvas_;
  bool pixelated_;
};

struct Palette {
  Rgba edge, fill, ring, core;
  double ringWidth = 0, coreWidth = 0;  // widths in units of the radius, 0 = none
  double scale = 1;
  double glow = 0;  // radius of the glow, in units of the radius
  uint8_t glowAlpha = 0;
};

Palette paletteFor(const Arrow& a) {
  const Rgba lane = laneColour(a.lane);
  const double t = a.steps > 1 ? static_cast<double>(a.step) / (a.steps - 1) : 0;
  Palette p;
  if (a.hell) {
    p.edge = rgb(0xD81E1E);
    p.fill = rgb(0x1A1A1E);
    p.ring = lane;
    p.ringWidth = 0.12;
    p.core = lane;
    return p;
  }
  switch (a.look) {
    case Look::Static:
      p.edge = rgb(0x1C1C24);
      p.fill = mix(rgb(0x8C8C9C), lane, 0.15);
      p.ring = lane;
      p.ringWidth = 0.14;
      break;
    case Look::Note:
      p.edge = shade(lane, 0.3f);
      p.fill = lane;
      break;
    case Look::Press:
      p.edge = shade(lane, 0.25f);
      p.fill = mix(lane, rgb(0xA0A0AC), 0.55);
      p.scale = 0.9 - 0.06 * t;
      break;
    case Look::Confirm:
      p.edge = shade(lane, 0.35f);
      p.fill = shade(lane, 1.3f);
      p.core = rgb(0xFFFFFF);
      p.coreWidth = 0.12 + 0.2 * t;
      p.scale = 1.06 - 0.06 * t;
      p.glow = a.pixelated ? 0 : 0.13;
      p.glowAlpha = static_cast<uint8_t>(std::lround(230 - 140 * t));
      break;
    case Look::Hold:
    case Look::Tail:
      p.edge = shade(lane, 0.3f);
      p.fill = lane;
      p.core = shade(lane, 1.5f);
      break;
  }
  return p;
}

// Visits every pixel of the box with its centre's position.
void eachPixel(Canvas& canvas, int x, int y, int w, int h, const std::function<void(int, int, Point)>& visit) {
  for (int py = std::max(0, y); py < std::min(canvas.height(), y + h); ++py)
    for (int px = std::max(0, x); px < std::min(canvas.width(), x + w); ++px) visit(px, py, {px + 0.5, py + 0.5});
}

// A whole arrow, its tip the way of the lane, in a box.
void paintHead(Canvas& canvas, int x, int y, int w, int h, const Arrow& a) {
  const Palette p = paletteFor(a);
  const double radius = 0.5 * std::min(w, h) * (a.pixelated ? 0.98 : 0.82) * p.scale;
  const double edge = a.pixelated ? 1.0 : std::max(1.5, radius * 0.09);
  const double angle = kLaneAngle[static_cast<size_t>(a.lane & 3)] * std::numbers::pi / 180;
  const double c = std::cos(angle), s = std::sin(angle);
  const Point centre{x + w / 2.0, y + h / 2.0};
  const Layers layers(canvas, a.pixelated);
  eachPixel(canvas, x, y, w, h, [&](int px, int py, Point q) {
    const double qx = (q.x - centre.x) / radius, qy = (q.y - centre.y) / radius;
    const double d = arrowDistance({c * qx + s * qy, -s * qx + c * qy}) * radius;
    if (p.glow > 0 && d > 0) {
      const double g = 1 - d / (p.glow * radius);
      if (g > 0) canvas.blend(px, py, shade(p.fill, 1.4f), static_cast<uint8_t>(p.glowAlpha * g * g));
    }
    layers.paint(px, py, d, 0, p.edge);
    // Lit from above: the fill brightens towards the top of the box.
    const float light = 1.15f - 0.3f * static_cast<float>((q.y - y) / h);
    const Rgba body = a.look == Look::Static || a.hell ? p.fill : shade(p.fill, light);
    layers.paint(px, py, d, -edge, p.ringWidth > 0 ? p.ring : body);
    if (p.ringWidth > 0) layers.paint(px, py, d, -edge - p.ringWidth * radius, body);
    if (p.coreWidth > 0) layers.paint(px, py, d, -p.coreWidth * radius, mix(body, p.core, 0.6));
  });
}

// A hold's middle piece (open at both ends) or its end (rounded at the
// bottom), with a small arrow of the lane on it where there is room.
void paintHoldPiece(Canvas& canvas, int x, int y, int w, int h, const Arrow& a) {
  const Palette p = paletteFor(a);
  const double half = a.pixelated ? (w - 2) / 2.0 : w * 0.3;
  const double edge = a.pixelated ? 1.0 : std::max(1.5, half * 0.2);
  const double cx = x + w / 2.0, endY = y + h - half;
  const Layers layers(canvas, a.pixelated);
  eachPixel(canvas, x, y, w, h, [&](int px, int py, Point q) {
    double d = std::fabs(q.x - cx) - half;
    if (a.look == Look::Tail && q.y > endY) d = std::hypot(q.x - cx, q.y - endY) - half;
    layers.paint(px, py, d, 0, p.edge);
    layers.paint(px, py, d, -edge, p.fill);
  });
  const double arrowRadius = half * 0.8;
  if (arrowRadius < 4) return;
  const int box = static_cast<int>(std::ceil(arrowRadius / 0.82 * 2));
  const double middle = a.look == Look::Tail ? y + (h - half) / 2.0 : y + h / 2.0;
  Arrow mark{a.lane, Look::Note, 0, 1, false, false};
  Canvas chevron(box, box);
  paintHead(chevron, 0, 0, box, box, mark);
  const int left = static_cast<int>(std::lround(cx - box / 2.0)), top = static_cast<int>(std::lround(middle - box / 2.0));
  for (int cy = 0; cy < box; ++cy)
    for (int cxp = 0; cxp < box; ++cxp) {
      const Rgba v = chevron.at(cxp, cy);
      // Lighter than the bar, so the way of the lane shows on it.
      if (v.a) canvas.blend(left + cxp, top + cy, mix(v, p.core, 0.5), v.a);
    }
}

}  // namespace

Look lookNamed(const std::string& name) {
  static const std::pair<const char*, Look> kLooks[] = {{"static", Look::Static}, {"note", Look::Note},
                                                        {"press", Look::Press},   {"confirm", Look::Confirm},
                                                        {"hold", Look::Hold},     {"tail", Look::Tail}};
  for (const auto& [n, look] : kLooks)
    if (name == n) return look;
  throw std::runtime_error("no arrow look \"" + name + "\"");
}

Rgba laneColour(int lane) {
  static constexpr std::array<uint32_t, 4> kColours{0xB04FD6, 0x2FA8F0, 0x27D46A, 0xF0424A};
  return rgb(kColours[static_cast<size_t>(lane & 3)]);
}

void paint(Canvas& canvas, int x, int y, int w, int h, const Arrow& arrow) {
  if (arrow.look == Look::Hold || arrow.look == Look::Tail)
    paintHoldPiece(canvas, x, y, w, h, arrow);
  else
    paintHead(canvas, x, y, w, h, arrow);
}

}  // namespace assetgen::ArrowPainter

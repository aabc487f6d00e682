#include "EnginePictures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace assetgen::EnginePictures {

namespace {

// Magenta and dark checks with a frame: impossible to mistake for art.
Canvas defaultPicture(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.set(x, y, ((x / 4 + y / 4) % 2) ? rgb(0xFF00FF) : rgb(0x202020));
  c.outline(0, 0, w, h, 1, rgb(0xFFFFFF));
  c.label(1, 1, w - 2, h - 2, "PX", 2);
  return c;
}

// Three faces stacked: normal, highlight, pressed. Each has a black outline,
// a grey ring, a second black outline, then a one-pixel bevel, and its four
// corner pixels left transparent for a rounded look.
Canvas button(int w, int h) {
  const Rgba faces[] = {rgb(0xC0C0C0), rgb(0xD3D3D3), rgb(0xA1A1A1)};
  const int faceH = h / 3;
  Canvas c(w, h);
  for (int f = 0; f < 3; ++f) {
    const int y = f * faceH;
    c.fillRect(0, y, w, faceH, faces[f]);
    c.outline(0, y, w, faceH, 1, rgb(0x000000));
    c.outline(1, y + 1, w - 2, faceH - 2, 1, rgb(0x808080));
    c.outline(2, y + 2, w - 4, faceH - 4, 1, rgb(0x000000));
    const bool pressed = f == 2;
    Rgba light = pressed ? shade(faces[f], 0.7f) : rgb(0xFFFFFF);
    Rgba dark = pressed ? rgb(0xFFFFFF) : shade(faces[f], 0.6f);
    c.fillRect(3, y + 3, w - 6, 1, light);
    c.fillRect(3, y + 3, 1, faceH - 6, light);
    c.fillRect(3, y + faceH - 4, w - 6, 1, dark);
    c.fillRect(w - 4, y + 3, 1, faceH - 6, dark);
    for (int cx : {0, w - 1})
      for (int cy : {y, y + faceH - 1}) c.set(cx, cy, Rgba{0, 0, 0, 0});
  }
  return c;
}

// Blue glow: full at the centre, about half at 11 px, gone at the edges.
Canvas glow(int w, int h) {
  Canvas c(w, h);
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0, r0 = 11.0 / std::sqrt(std::log(2.0));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Shifted so that the middle of each edge is fully clear.
      const double edge = std::exp(-(cx / r0) * (cx / r0));
      double r = std::hypot(x - cx, y - cy);
      double a = 255.0 * std::max(0.0, std::exp(-(r / r0) * (r / r0)) - edge) / (1.0 - edge);
      Rgba p = rgb(0x006EA1);
      p.a = static_cast<uint8_t>(std::lround(a));
      c.set(x, y, p);
    }
  return c;
}

// Black vignette: strongest in the corners (about 195), faint at the middle
// of each edge (about 30), clear inside.
Canvas vignette(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double u = std::fabs(x - (w - 1) / 2.0) / ((w - 1) / 2.0);
      double v = std::fabs(y - (h - 1) / 2.0) / ((h - 1) / 2.0);
      double a = 30.0 * (std::pow(u, 6) + std::pow(v, 6)) + 135.0 * std::pow(u * v, 3);
      c.set(x, y, Rgba{0, 0, 0, static_cast<uint8_t>(std::lround(std::clamp(a, 0.0, 255.0)))});
    }
  return c;
}

// Five coloured blocks arranged like a die face.
Canvas logo(int w, int h) {
  Canvas c(w, h);
  const Rgba colours[] = {rgb(0x00B922), rgb(0xFFC132), rgb(0xF5274E), rgb(0x3641FF), rgb(0x04CDFB)};
  const int s = std::min(w, h) / 3;
  const int spots[5][2] = {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}};
  for (int i = 0; i < 5; ++i) c.fillRect(spots[i][0] * s + 2, spots[i][1] * s + 2, s - 4, s - 4, colours[i]);
  return c;
}

// Grey by x + y: white up to 84, black from 170, through the measured levels
// in between.
Canvas diagonalGradient(int w, int h) {
  static const double kPoints[][2] = {{84, 255}, {95, 234}, {111, 186}, {127, 128}, {143, 70}, {159, 22}, {170, 0}};
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double s = x + y;
      double level = s <= kPoints[0][0] ? 255 : 0;
      for (size_t i = 0; i + 1 < std::size(kPoints); ++i)
        if (s > kPoints[i][0] && s <= kPoints[i + 1][0]) {
          double t = (s - kPoints[i][0]) / (kPoints[i + 1][0] - kPoints[i][0]);
          level = kPoints[i][1] + t * (kPoints[i + 1][1] - kPoints[i][1]);
        }
      const auto v = static_cast<uint8_t>(std::lround(level));
      c.set(x, y, Rgba{v, v, v, 255});
    }
  return c;
}

// Seventeen 32x32 frames side by side: frame 0 empty, frame 16 full, and in
// between the given number of white pixels nearest the centre by the shape's
// own distance, which grows the square, disc or diamond.
Canvas transitionTiles(const std::string& shape, int w, int h) {
  static const int kCircle[] = {4, 24, 68, 148, 256, 376, 534, 724, 812, 880, 932, 964, 1000, 1012, 1020};
  static const int kDiamond[] = {4, 24, 60, 112, 180, 264, 364, 480, 604, 712, 804, 880, 940, 984, 1012};
  const int side = h, frames = w / side;
  Canvas c(w, h);
  struct Pixel {
    double distance;
    int x, y;
  };
  std::vector<Pixel> order;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      double dx = std::fabs(x + 0.5 - side / 2.0), dy = std::fabs(y + 0.5 - side / 2.0);
      double d = shape == "square" ? std::max(dx, dy) : shape == "circle" ? dx * dx + dy * dy : dx + dy;
      order.push_back({d, x, y});
    }
  std::stable_sort(order.begin(), order.end(), [](const Pixel& a, const Pixel& b) { return a.distance < b.distance; });
  for (int f = 1; f < frames; ++f) {
    int count = f == frames - 1 ? side * side
                : shape == "square" ? 4 * f * f
                : shape == "circle" ? kCircle[f - 1]
                                    : kDiamond[f - 1];
    for (int i = 0; i < count && i < static_cast<int>(order.size()); ++i)
      c.set(f * side + order[i].x, order[i].y, Rgba{255, 255, 255, 255});
  }
  return c;
}

// Arrow to the upper left, tip at (0, 0): dark body, light inner stripe.
Canvas cursor(int w, int h) {
  Canvas c(w, h);
  const int body = h * 3 / 4;
  for (int y = 0; y < body; ++y)
    for (int x = 0; x <= y * 2 / 3 && x < w; ++x) c.set(x, y, x == y * 2 / 3 || x == 0 ? rgb(0x000000) : rgb(0x303030));
  for (int y = 2; y < body - 2; ++y) c.set(std::max(1, y / 3), y, rgb(0xE0E0E0));
  for (int y = body / 2; y < h; ++y)
    for (int x = body / 3 + (y - body / 2) / 3; x < body / 3 + (y - body / 2) / 3 + 4 && x < w; ++x)
      c.set(x, y, rgb(0x202020));
  return c;
}

// The virtual pad: 132x45 button strips of three 44-pixel faces (normal,
// highlighted, pressed), a stick base and knob.
Canvas virtualPad(int w, int h) {
  struct Region {
    const char* name;
    int x, y, width, height;
    uint32_t colour;
  };
  static const Region kRegions[] = {
      {"a", 0, 0, 132, 45, 0xD03030},    {"b", 0, 46, 132, 45, 0xE0C020},   {"c", 0, 92, 132, 45, 0x20C0D0},
      {"down", 0, 138, 132, 45, 0x808080}, {"left", 133, 0, 132, 45, 0x808080}, {"right", 133, 46, 132, 45, 0x808080},
      {"up", 133, 92, 132, 45, 0x808080},  {"x", 266, 0, 132, 45, 0x3050D0},   {"y", 133, 138, 132, 45, 0x30B040},
  };
  Canvas c(w, h);
  for (const Region& r : kRegions)
    for (int face = 0; face < 3; ++face) {
      Rgba base = shade(rgb(r.colour), face == 0 ? 1.0f : face == 1 ? 1.3f : 0.7f);
      int fx = r.x + face * 44;
      c.fillRect(fx + 1, r.y + 1, 42, r.height - 2, base);
      c.outline(fx + 1, r.y + 1, 42, r.height - 2, 1, shade(base, 0.5f));
      c.label(fx + 2, r.y + 2, 40, r.height - 4, r.name, 3);
    }
  const struct {
    int x, y, size;
    uint32_t colour;
  } sticks[] = {{266, 46, 84, 0x303030}, {266, 131, 52, 0xA0A0A0}};
  for (const auto& s : sticks)
    for (int y = 0; y < s.size; ++y)
      for (int x = 0; x < s.size; ++x) {
        double dx = x + 0.5 - s.size / 2.0, dy = y + 0.5 - s.size / 2.0;
        if (dx * dx + dy * dy <= s.size * s.size / 4.0) c.set(s.x + x, s.y + y, rgb(s.colour));
      }
  return c;
}

}  // namespace

Canvas paint(const std::string& name, int width, int height) {
  if (name == "default") return defaultPicture(width, height);
  if (name == "button") return button(width, height);
  if (name == "glow") return glow(width, height);
  if (name == "vignette") return vignette(width, height);
  if (name == "logo") return logo(width, height);
  if (name == "diagonal-gradient") return diagonalGradient(width, height);
  if (name == "tiles-square") return transitionTiles("square", width, height);
  if (name == "tiles-circle") return transitionTiles("circle", width, height);
  if (name == "tiles-diamond") return transitionTiles("diamond", width, height);
  if (name == "cursor") return cursor(width, height);
  if (name == "virtual-pad") return virtualPad(width, height);
  throw std::runtime_error("unknown engine picture \"" + name + "\"");
}

}  // namespace assetgen::EnginePictures

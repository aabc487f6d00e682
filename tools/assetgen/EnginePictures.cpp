#include "EnginePictures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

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
      double r = std::hypot(x - cx, y - cy);
      double a = 255.0 * std::exp(-(r / r0) * (r / r0));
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

}  // namespace

Canvas paint(const std::string& name, int width, int height) {
  if (name == "default") return defaultPicture(width, height);
  if (name == "button") return button(width, height);
  if (name == "glow") return glow(width, height);
  if (name == "vignette") return vignette(width, height);
  if (name == "logo") return logo(width, height);
  throw std::runtime_error("unknown engine picture \"" + name + "\"");
}

}  // namespace assetgen::EnginePictures

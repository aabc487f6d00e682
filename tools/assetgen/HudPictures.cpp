/*
 * Draws three kinds of picture for the play screen: a word, a two-colour bar and a round face. The
 * word and bar functions read an image entry and return a new canvas of its size, with drawsWord
 * and drawsBar telling beforehand whether the entry has the key they need. The face is painted
 * into a rectangle of a canvas the caller holds, pixel by pixel from distances to simple shapes.
 */
#include "HudPictures.h"

#include <algorithm>
#include <cmath>

#include "GlyphPainter.h"

namespace assetgen::HudPictures {

namespace {

Rgba hex(const std::string& text) { return rgb(static_cast<uint32_t>(std::stoul(text, nullptr, 16))); }

Rgba between(Rgba a, Rgba b, double t) {
  // The difference is taken as an int, so falling channels work too: 200 to 100 at t = 0.25 gives
  // 175.
  auto channel = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), 255};
}

}  // namespace

bool drawsWord(const nlohmann::json& entry) { return entry.contains("word"); }

Canvas word(const nlohmann::json& entry) {
  const int w = entry.at("size")[0], h = entry.at("size")[1];
  Canvas c(w, h);
  const bool pixel = entry.value("pixel", false);
  paintWord(c, 0, 0, w, h, entry.at("word"), kBoldFonts, hex(entry.value("wordColour", "FFFFFF")), rgb(0x101014),
            pixel);
  return c;
}

bool drawsBar(const nlohmann::json& entry) { return entry.contains("bar"); }

Canvas bar(const nlohmann::json& entry) {
  const int w = entry.at("size")[0], h = entry.at("size")[1];
  const Rgba left = hex(entry.at("bar")[0]), right = hex(entry.at("bar")[1]);
  Canvas c(w, h, rgb(0x0C0C10));
  // Limited to half of each side, so a bar 6 pixels wide gets a rim of 3 and no inside.
  const int rim = std::min({4, w / 2, h / 2});
  // Dividing by the columns minus one lets the last column reach the right colour exactly: a width
  // of 12 has four inner columns at t = 0, 1/3, 2/3 and 1. The max avoids dividing by zero when
  // there is just one.
  for (int x = rim; x < w - rim; ++x)
    c.fillRect(x, rim, 1, h - 2 * rim, between(left, right, static_cast<double>(x - rim) / std::max(1, w - 2 * rim - 1)));
  return c;
}

void face(Canvas& canvas, int x, int y, int w, int h, const std::string& id, bool losing) {
  // No name on the face: the player's icon is drawn mirrored, where it would
  // read backwards.
  const double cx = x + w / 2.0, cy = y + h / 2.0, rx = w * 0.4, ry = h * 0.22;
  const Rgba skin = losing ? shade(colourOf(id), 0.65f) : colourOf(id), ink = rgb(0x101014);
  // The mouth is a ring cut to its lower half (smiling) or upper half.
  const double mouthY = losing ? cy + 0.45 * ry : cy - 0.1 * ry, mouthR = losing ? 0.4 * ry : 0.45 * ry;
  for (int py = y; py < y + h; ++py)
    for (int px = x; px < x + w; ++px) {
      const double qx = px + 0.5 - cx, qy = py + 0.5 - cy;
      // Roughly a distance in pixels from the oval's edge, negative inside. The dark oval is
      // painted first and the skin over it with -3, which leaves a dark rim.
      const double head = (std::hypot(qx / rx, qy / ry) - 1) * std::min(rx, ry);
      canvas.blendInside(px, py, head, 0, ink);
      canvas.blendInside(px, py, head, -3, skin);
      for (double side : {-1.0, 1.0}) {
        const double eye = std::hypot(qx - side * 0.3 * rx, qy + 0.3 * ry) - 0.17 * ry;
        canvas.blendInside(px, py, eye, 0, ink);
      }
      const double my = py + 0.5 - mouthY;
      // Cutting at half the radius from the ring's centre leaves an arc of 120 degrees.
      if (losing ? my < -0.5 * mouthR : my > 0.5 * mouthR) {
        const double mouth = std::fabs(std::hypot(qx, my) - mouthR) - 0.06 * ry;
        canvas.blendInside(px, py, mouth, 0, ink);
      }
    }
}

}  // namespace assetgen::HudPictures

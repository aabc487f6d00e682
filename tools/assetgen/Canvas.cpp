/*
 * Draws shapes and text into an RGBA pixel buffer in memory and encodes it as PNG. Pixels are
 * stored row by row, four bytes each, so the pixel at x, y starts at byte (y * width + x) * 4.
 * Text becomes quads from stb_easy_font, which are scaled and filled as rectangles; a label first
 * measures the text to find a scale that fits. Filling replaces pixels, alpha included, while
 * blending composes over what is there.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

#include "Hash.h"

namespace assetgen {

namespace {

// One glyph-segment quad of the built-in font, in font units.
struct Quad {
  float x0, y0, x1, y1;
};

// The font draws only printable ASCII; anything else shows as "?".
std::string printable(const std::string& s) {
  std::string out = s;
  for (char& c : out) {
    if (c != '\n' && (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)) c = '?';
  }
  return out;
}

std::vector<Quad> quadsOf(const std::string& s) {
  std::string text = printable(s);
  // 1080 bytes a character hold 16 quads of 64 bytes; the font stops at the end of the buffer, so
  // a smaller one could cut text off. The extra 64 keep it non-empty for an empty string.
  std::vector<char> buffer(text.size() * 270 * 4 + 64);
  int count = stb_easy_font_print(0, 0, text.data(), nullptr, buffer.data(), static_cast<int>(buffer.size()));
  std::vector<Quad> quads;
  quads.reserve(count);
  const float* v = reinterpret_cast<const float*>(buffer.data());
  for (int i = 0; i < count; ++i) {
    // Four vertices of 16 bytes (x, y, z, colour) per quad, axis-aligned.
    const float* q = v + i * 16;
    // Vertices 0 and 2 are opposite corners, at floats 0 and 8, since a vertex takes four floats.
    quads.push_back({std::min(q[0], q[8]), std::min(q[1], q[9]), std::max(q[0], q[8]), std::max(q[1], q[9])});
  }
  return quads;
}

void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Appends, so the output stays whole if the encoder delivers it in several calls.
  out->insert(out->end(), bytes, bytes + size);
}

Rgba fromHsv(float h, float s, float v) {
  // Hue is in degrees, the rest 0 to 1. For 210, 0.5, 0.8: c = 0.4, hp = 3.5, x = 0.2 and m = 0.4,
  // giving 102, 153, 204.
  float c = v * s;
  float hp = std::fmod(h / 60.0f, 6.0f);
  float x = c * (1 - std::fabs(std::fmod(hp, 2.0f) - 1));
  float r = 0, g = 0, b = 0;
  if (hp < 1) { r = c; g = x; }
  else if (hp < 2) { r = x; g = c; }
  else if (hp < 3) { g = c; b = x; }
  else if (hp < 4) { g = x; b = c; }
  else if (hp < 5) { r = x; b = c; }
  else { r = c; b = x; }
  float m = v - c;
  auto to8 = [m](float f) { return static_cast<uint8_t>(std::lround((f + m) * 255.0f)); };
  return {to8(r), to8(g), to8(b), 255};
}

}  // namespace

Rgba colourOf(const std::string& name) {
  uint64_t h = hashOf(name);
  float hue = static_cast<float>(h % 360);
  float sat = 0.45f + static_cast<float>((h >> 16) % 30) / 100.0f;
  float val = 0.45f + static_cast<float>((h >> 32) % 25) / 100.0f;
  return fromHsv(hue, sat, val);
}

Rgba shade(Rgba c, float factor) {
  auto f = [factor](uint8_t v) {
    // Up to 1 the factor darkens; above 1 it moves towards white: 100 becomes 50 at 0.5 and 178 at
    // 1.5.
    float out = factor <= 1 ? v * factor : v + (255 - v) * (factor - 1);
    return static_cast<uint8_t>(std::clamp(std::lround(out), 0l, 255l));
  };
  return {f(c.r), f(c.g), f(c.b), c.a};
}

Rgba rgb(uint32_t hex) {
  return {static_cast<uint8_t>(hex >> 16), static_cast<uint8_t>(hex >> 8), static_cast<uint8_t>(hex), 255};
}

Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4) {
  fillRect(0, 0, width, height, fill);
}

Rgba Canvas::at(int x, int y) const {
  // Unlike set and blend this checks no bounds; the caller must stay inside the canvas.
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Canvas::set(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

void Canvas::blend(int x, int y, Rgba c, uint8_t coverage) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  // Whole-number arithmetic in 1/255 steps, so every build rounds alike.
  const int sa = c.a * coverage / 255, da = p[3] * (255 - sa) / 255, oa = sa + da;
  // Both layers are fully clear here, and the divisions below would be by zero.
  if (oa == 0) return;
  // Colours are weighted by alpha and oa / 2 rounds to nearest. An opaque 200 at coverage 128 over
  // an opaque 100 gives 38427 / 255 = 150; over a clear pixel it stays 200 with alpha 128.
  p[0] = static_cast<uint8_t>((c.r * sa + p[0] * da + oa / 2) / oa);
  p[1] = static_cast<uint8_t>((c.g * sa + p[1] * da + oa / 2) / oa);
  p[2] = static_cast<uint8_t>((c.b * sa + p[2] * da + oa / 2) / oa);
  p[3] = static_cast<uint8_t>(oa);
}

void Canvas::blendInside(int x, int y, double distance, double limit, Rgba c, bool hardEdges) {
  // Soft edges ramp over one pixel centred on the limit: with limit 0, distance 0.3 covers 0.2, or
  // 51 of 255.
  const double cover = hardEdges ? (distance < limit ? 1.0 : 0.0) : std::clamp(limit - distance + 0.5, 0.0, 1.0);
  if (cover > 0) blend(x, y, c, static_cast<uint8_t>(std::lround(cover * 255)));
}

void Canvas::fillRect(int x, int y, int w, int h, Rgba c) {
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
  for (int yy = y0; yy < y1; ++yy) {
    uint8_t* p = &pixels_[(static_cast<size_t>(yy) * width_ + x0) * 4];
    for (int xx = x0; xx < x1; ++xx, p += 4) {
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  }
}

void Canvas::outline(int x, int y, int w, int h, int thickness, Rgba c) {
  // Keeps opposite sides from crossing: a box 5 wide gets at most 2.
  thickness = std::min({thickness, w / 2, h / 2});
  if (thickness <= 0) return;
  fillRect(x, y, w, thickness, c);
  fillRect(x, y + h - thickness, w, thickness, c);
  fillRect(x, y, thickness, h, c);
  fillRect(x + w - thickness, y, thickness, h, c);
}

int Canvas::textWidth(const std::string& s, int scale) {
  float right = 0;
  for (const Quad& q : quadsOf(s)) right = std::max(right, q.x1);
  return static_cast<int>(std::ceil(right)) * scale;
}

int Canvas::textHeight(const std::string& s, int scale) {
  // Each line of the font is 12 units; the last one needs only its glyph
  // height, so a single line measures what it really covers.
  int lines = 1 + static_cast<int>(std::count(s.begin(), s.end(), '\n'));
  // Two lines at scale 2 measure (12 + 10) * 2 = 44 pixels.
  return ((lines - 1) * 12 + 10) * scale;
}

void Canvas::text(int x, int y, const std::string& s, int scale, Rgba c) {
  const std::vector<Quad> quads = quadsOf(s);
  Rgba shadow{0, 0, 0, 255};
  // All shadows go down before any letter, so none covers a neighbouring glyph.
  for (int pass = 0; pass < 2; ++pass) {
    int offset = pass == 0 ? std::max(1, scale / 2) : 0;
    for (const Quad& q : quads) {
      int qx = x + offset + static_cast<int>(std::lround(q.x0 * scale));
      int qy = y + offset + static_cast<int>(std::lround(q.y0 * scale));
      int qw = static_cast<int>(std::lround((q.x1 - q.x0) * scale));
      int qh = static_cast<int>(std::lround((q.y1 - q.y0) * scale));
      fillRect(qx, qy, qw, qh, pass == 0 ? shadow : c);
    }
  }
}

void Canvas::label(int x, int y, int w, int h, const std::string& s, int maxScale) {
  // The extra scale leaves room for the shadow. Text 50 units wide in a box 110 wide fails at 3
  // (153) and fits at 2 (102), if the height allows.
  int scale = maxScale;
  while (scale > 0 && (textWidth(s, scale) + scale > w || textHeight(s, scale) + scale > h)) --scale;
  if (scale == 0) return;
  int tw = textWidth(s, scale), th = textHeight(s, scale);
  text(x + (w - tw) / 2, y + (h - th) / 2, s, scale);
}

std::vector<uint8_t> Canvas::png(bool withAlpha) const {
  std::vector<uint8_t> out;
  if (withAlpha) {
    stbi_write_png_to_func(appendBytes, &out, width_, height_, 4, pixels_.data(), width_ * 4);
    return out;
  }
  std::vector<uint8_t> rgbPixels;
  rgbPixels.reserve(pixels_.size() / 4 * 3);
  // Drops the alpha byte without blending, so a clear pixel shows its stored colour.
  for (size_t i = 0; i < pixels_.size(); i += 4) rgbPixels.insert(rgbPixels.end(), &pixels_[i], &pixels_[i] + 3);
  stbi_write_png_to_func(appendBytes, &out, width_, height_, 3, rgbPixels.data(), width_ * 3);
  return out;
}

}  // namespace assetgen

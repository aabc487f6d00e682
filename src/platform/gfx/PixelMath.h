#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/geom/Geom.h"

// Colour arithmetic shared by the CPU paths (bitmap operations and the
// software compositor). It mirrors what the GL path does, so that both give
// the same picture: colours are blended premultiplied, in floats 0..1, and
// stored back as bytes with rounding.
namespace kit::pixel {

inline uint32_t alphaOf(uint32_t c) { return c >> 24; }
inline uint32_t redOf(uint32_t c) { return (c >> 16) & 0xFF; }
inline uint32_t greenOf(uint32_t c) { return (c >> 8) & 0xFF; }
inline uint32_t blueOf(uint32_t c) { return c & 0xFF; }

inline uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

inline uint32_t toByte(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  return static_cast<uint32_t>(v * 255.0f + 0.5f);
}

// A colour with its channels as floats 0..1 (premultiplied or not, as named).
struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

inline Rgba unpack(uint32_t c) {
  constexpr float k = 1.0f / 255.0f;
  return {redOf(c) * k, greenOf(c) * k, blueOf(c) * k, alphaOf(c) * k};
}

inline uint32_t pack(const Rgba& c) { return pack(toByte(c.a), toByte(c.r), toByte(c.g), toByte(c.b)); }

inline Rgba premultiplied(Rgba c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }

inline Rgba unpremultiplied(Rgba c) {
  if (c.a <= 0) return {};
  float k = 1.0f / c.a;
  return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a};
}

// 0xAARRGGBB straight <-> premultiplied, as bytes.
inline uint32_t premultiply(uint32_t c) {
  uint32_t a = alphaOf(c);
  if (a == 255) return c;
  if (a == 0) return 0;
  auto mul = [a](uint32_t v) { return (v * a + 127) / 255; };
  return pack(a, mul(redOf(c)), mul(greenOf(c)), mul(blueOf(c)));
}

// A whole picture premultiplied for a texture, the same as premultiply on
// every pixel (with alpha taken as 0xFF when `opaque`). Without branches,
// two channels in one multiplication, and a large picture on several
// threads: the first frame of a screen waits for its big pictures to go up.
void premultiplyPixels(const uint32_t* src, uint32_t* dst, size_t count, bool opaque);

inline uint32_t unpremultiply(uint32_t c) {
  uint32_t a = alphaOf(c);
  if (a == 255) return c;
  if (a == 0) return 0;
  auto div = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
  return pack(a, div(redOf(c)), div(greenOf(c)), div(blueOf(c)));
}

// The colour transform on a straight colour: each channel times its
// multiplier plus its offset (offsets in 0..255 units), clamped.
inline Rgba transformed(const Rgba& c, const ColorTransform& ct) {
  constexpr float k = 1.0f / 255.0f;
  return {std::clamp(float(c.r * ct.redMultiplier + ct.redOffset * k), 0.0f, 1.0f),
          std::clamp(float(c.g * ct.greenMultiplier + ct.greenOffset * k), 0.0f, 1.0f),
          std::clamp(float(c.b * ct.blueMultiplier + ct.blueOffset * k), 0.0f, 1.0f),
          std::clamp(float(c.a * ct.alphaMultiplier + ct.alphaOffset * k), 0.0f, 1.0f)};
}

// Blends a premultiplied source over a premultiplied destination. These are
// the same equations the GL renderer sets up with glBlendFuncSeparate: the
// colour channels follow the mode, alpha is always source-over (except for
// the two modes that cut alpha). Modes without a fixed-function equivalent
// (difference, overlay, hard light, invert, layer, shader) blend as normal.
inline Rgba blend(const Rgba& s, const Rgba& d, BlendMode mode) {
  float sa = s.a, da = d.a;
  float outA = sa + da * (1 - sa);
  switch (mode) {
    case BlendMode::Add:
      return {std::min(1.0f, s.r + d.r), std::min(1.0f, s.g + d.g), std::min(1.0f, s.b + d.b), std::min(1.0f, outA)};
    case BlendMode::Multiply:
      return {s.r * d.r + d.r * (1 - sa), s.g * d.g + d.g * (1 - sa), s.b * d.b + d.b * (1 - sa), outA};
    case BlendMode::Screen:
      return {s.r + d.r * (1 - s.r), s.g + d.g * (1 - s.g), s.b + d.b * (1 - s.b), outA};
    case BlendMode::Subtract:
      return {std::max(0.0f, d.r - s.r), std::max(0.0f, d.g - s.g), std::max(0.0f, d.b - s.b), outA};
    case BlendMode::Darken:
      return {std::min(s.r, d.r), std::min(s.g, d.g), std::min(s.b, d.b), std::min(sa, da)};
    case BlendMode::Lighten:
      return {std::max(s.r, d.r), std::max(s.g, d.g), std::max(s.b, d.b), std::max(sa, da)};
    case BlendMode::Erase:
      return {d.r * (1 - sa), d.g * (1 - sa), d.b * (1 - sa), da * (1 - sa)};
    case BlendMode::Alpha:
      return {d.r * sa, d.g * sa, d.b * sa, da * sa};
    default:
      return {s.r + d.r * (1 - sa), s.g + d.g * (1 - sa), s.b + d.b * (1 - sa), outA};
  }
}

}  // namespace kit::pixel

#include "platform/gfx/PixelMath.h"

#include "platform/core/Parallel.h"

namespace kit::pixel {
namespace {

// (v * a + 127) / 255 is round(v * a / 255), which for t = v * a + 128 is
// (t + (t >> 8)) >> 8 exactly; red and blue sit in two 16-bit lanes of one
// word and never carry into each other (255 * 255 + 128 + 255 < 65536).
void premultiplyRun(const uint32_t* src, uint32_t* dst, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t c = src[i];
    const uint32_t a = c >> 24;
    uint32_t redBlue = (c & 0x00FF00FFu) * a + 0x00800080u;
    redBlue = ((redBlue + ((redBlue >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t green = ((c >> 8) & 0xFFu) * a + 0x80u;
    green = ((green + (green >> 8)) >> 8) & 0xFFu;
    dst[i] = (a << 24) | redBlue | (green << 8);
  }
}

void opaqueRun(const uint32_t* src, uint32_t* dst, size_t count) {
  for (size_t i = 0; i < count; ++i) dst[i] = src[i] | 0xFF000000u;
}

}  // namespace

void premultiplyPixels(const uint32_t* src, uint32_t* dst, size_t count, bool opaque) {
  auto run = opaque ? opaqueRun : premultiplyRun;
  // Below this a thread costs more than it saves.
  constexpr size_t kChunk = size_t(1) << 16;
  if (count < 4 * kChunk) {
    run(src, dst, count);
    return;
  }
  kit::parallelFor((count + kChunk - 1) / kChunk, [&](size_t chunk) {
    const size_t first = chunk * kChunk;
    run(src + first, dst + first, std::min(kChunk, count - first));
  });
}

}  // namespace kit::pixel

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/gfx/PixelMath.h"

namespace {

using kit::pixel::premultiply;
using kit::pixel::premultiplyPixels;

// Every alpha with every channel value, each channel differently, so that a
// carry between the red and blue lanes or a swapped channel shows.
TEST(PremultiplyPixels, EqualsPremultiplyOnEveryAlphaAndChannelValue) {
  std::vector<uint32_t> pixels;
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t v = 0; v < 256; ++v) pixels.push_back(a << 24 | v << 16 | (255 - v) << 8 | ((v * 7) & 0xFF));
  std::vector<uint32_t> out(pixels.size());
  premultiplyPixels(pixels.data(), out.data(), pixels.size(), false);
  for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(out[i], premultiply(pixels[i])) << std::hex << pixels[i];
}

// Sizes around the point where the work is split between threads, and past
// it with a last piece that is not whole: every pixel converted, none
// written outside the picture.
TEST(PremultiplyPixels, LargePicturesSplitBetweenThreadsGiveTheSamePixels) {
  std::mt19937 random(7);
  for (size_t count : {size_t(1), size_t(1) << 18, (size_t(1) << 18) - 1, (size_t(1) << 20) + 12345}) {
    SCOPED_TRACE(count);
    std::vector<uint32_t> pixels(count);
    for (auto& p : pixels) p = random();
    for (bool opaque : {false, true}) {
      std::vector<uint32_t> out(count + 1, 0xDEADBEEFu);
      premultiplyPixels(pixels.data(), out.data(), count, opaque);
      for (size_t i = 0; i < count; ++i) {
        const uint32_t expected = opaque ? (pixels[i] | 0xFF000000u) : premultiply(pixels[i]);
        ASSERT_EQ(out[i], expected) << "pixel " << i << (opaque ? " (opaque)" : "");
      }
      EXPECT_EQ(out[count], 0xDEADBEEFu);
    }
  }
}

}  // namespace

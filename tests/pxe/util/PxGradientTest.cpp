#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gfx/BitmapData.h"
#include "pxe/util/PxGradient.h"

namespace pxe {
namespace {

uint8_t channel(uint32_t argb, int shift) { return static_cast<uint8_t>((argb >> shift) & 0xFF); }

TEST(PxGradientTest, RatiosSpreadTheColoursWithATruncatedStep) {
  struct Case {
    size_t colours;
    std::vector<int> ratio;
  };
  const Case cases[] = {
      {0, {0, 255}},
      {1, {0, 255}},
      {2, {0, 255}},
      {3, {0, 127, 255}},
      {4, {0, 85, 170, 255}},
      {5, {0, 63, 126, 189, 255}},
      {7, {0, 42, 84, 126, 168, 210, 255}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> colours(c.colours, 0xFF000000);
    EXPECT_EQ(PxGradient::createGradientMatrix(10, 10, colours).ratio, c.ratio) << c.colours << " colours";
  }
}

TEST(PxGradientTest, AlphasComeFromTheAlphaBytes) {
  auto d = PxGradient::createGradientMatrix(4, 4, {0x80FF0000, 0xFF00FF00, 0x00000000});
  ASSERT_EQ(d.alpha.size(), 3u);
  EXPECT_DOUBLE_EQ(d.alpha[0], 128.0 / 255);
  EXPECT_DOUBLE_EQ(d.alpha[1], 1.0);
  EXPECT_DOUBLE_EQ(d.alpha[2], 0.0);
}

TEST(PxGradientTest, TheBoxCoversOneBandAndTurnsWithTheRotation) {
  // 90 degrees: the gradient's axis runs down the box; the box is one band high.
  auto d = PxGradient::createGradientMatrix(100, 40, {0xFF000000, 0xFFFFFFFF}, 4, 90);
  EXPECT_NEAR(d.matrix.a, 0, 1e-12);
  EXPECT_NEAR(d.matrix.b, 10 / 1638.4, 1e-12);
  EXPECT_NEAR(d.matrix.tx, 50, 1e-12);
  EXPECT_NEAR(d.matrix.ty, 5, 1e-12);
}

TEST(PxGradientTest, SmoothVerticalGradientRunsFromTheFirstColourAtTheTop) {
  auto bmp = PxGradient::createGradientBitmapData(4, 64, {0xFFFF0000, 0xFF0000FF});
  ASSERT_EQ(bmp->width(), 4);
  ASSERT_EQ(bmp->height(), 64);
  uint32_t top = bmp->getPixel32(1, 0), bottom = bmp->getPixel32(1, 63), middle = bmp->getPixel32(1, 32);
  EXPECT_GT(channel(top, 16), 240);
  EXPECT_LT(channel(top, 0), 15);
  EXPECT_GT(channel(bottom, 0), 240);
  EXPECT_LT(channel(bottom, 16), 15);
  EXPECT_NEAR(channel(middle, 16), 128, 12);
  EXPECT_NEAR(channel(middle, 0), 128, 12);
  EXPECT_EQ(channel(middle, 24), 0xFF);
  // Across a row the colour is the same.
  EXPECT_EQ(bmp->getPixel32(0, 20), bmp->getPixel32(3, 20));
}

TEST(PxGradientTest, RotationZeroRunsFromLeftToRight) {
  auto bmp = PxGradient::createGradientBitmapData(64, 2, {0xFF000000, 0xFFFFFFFF}, 1, 0);
  EXPECT_LT(channel(bmp->getPixel32(0, 0), 8), 15);
  EXPECT_GT(channel(bmp->getPixel32(63, 1), 8), 240);
  EXPECT_EQ(bmp->getPixel32(30, 0), bmp->getPixel32(30, 1));
}

TEST(PxGradientTest, BandsRepeatRowsAndTheRestTakesTheLastColour) {
  // Height 10 in bands of 4: two bands over rows 0-3 and 4-7, then rows 8-9
  // filled with the last colour as it is.
  const uint32_t last = 0x800000FF;
  auto bmp = PxGradient::createGradientBitmapData(3, 10, {0xFFFF0000, last}, 4);
  for (int y : {1, 2, 3}) EXPECT_EQ(bmp->getPixel32(0, y), bmp->getPixel32(0, 0)) << "row " << y;
  for (int y : {5, 6, 7}) EXPECT_EQ(bmp->getPixel32(0, y), bmp->getPixel32(0, 4)) << "row " << y;
  EXPECT_NE(bmp->getPixel32(0, 3), bmp->getPixel32(0, 4));
  EXPECT_GT(channel(bmp->getPixel32(0, 0), 16), channel(bmp->getPixel32(0, 4), 16));
  EXPECT_EQ(bmp->getPixel32(0, 8), last);
  EXPECT_EQ(bmp->getPixel32(2, 9), last);
}

TEST(PxGradientTest, DegenerateSizesAndBandsStillGiveABitmap) {
  auto tiny = PxGradient::createGradientBitmapData(0, 0, {0xFFFFFFFF, 0xFF000000});
  EXPECT_EQ(tiny->width(), 1);
  EXPECT_EQ(tiny->height(), 1);
  // A band taller than the bitmap leaves no gradient row: all last colour.
  auto tall = PxGradient::createGradientBitmapData(2, 3, {0xFFFFFFFF, 0xFF00FF00}, 8);
  EXPECT_EQ(tall->getPixel32(0, 0), 0xFF00FF00u);
  EXPECT_EQ(tall->getPixel32(1, 2), 0xFF00FF00u);
  // A band height of 0 draws a smooth gradient instead of dividing by zero.
  auto zero = PxGradient::createGradientBitmapData(2, 8, {0xFFFFFFFF, 0xFF000000}, 0);
  EXPECT_NE(zero->getPixel32(0, 0), zero->getPixel32(0, 7));
  // No colours at all: nothing but transparency.
  auto none = PxGradient::createGradientBitmapData(2, 5, {}, 2);
  EXPECT_EQ(none->getPixel32(1, 4), 0u);
}

TEST(PxGradientTest, OverlayIsClampedToTheDestinationAndBlendsOverIt) {
  auto dest = std::make_shared<kit::BitmapData>(8, 4, true, 0xFF00FF00);
  auto same = PxGradient::overlayGradientOnBitmapData(dest, 100, 100, {0x00000000, 0x00000000}, 2, 1);
  EXPECT_EQ(same, dest);
  // A fully transparent gradient leaves dest as it was.
  EXPECT_EQ(dest->getPixel32(3, 2), 0xFF00FF00u);

  PxGradient::overlayGradientOnBitmapData(dest, 100, 2, {0xFFFF0000, 0xFFFF0000}, 2, 1);
  EXPECT_EQ(dest->getPixel32(1, 1), 0xFF00FF00u);  // left of the overlay
  EXPECT_EQ(dest->getPixel32(2, 1), 0xFFFF0000u);
  EXPECT_EQ(dest->getPixel32(7, 2), 0xFFFF0000u);  // clamped width still reaches the edge
  EXPECT_EQ(dest->getPixel32(4, 3), 0xFF00FF00u);  // below the overlay
  EXPECT_EQ(PxGradient::overlayGradientOnBitmapData(nullptr, 4, 4, {0xFFFFFFFF}), nullptr);
}

}  // namespace
}  // namespace pxe

/*
 * Compares the engine's own pictures and one region text from the generated asset tree with fixed
 * sizes, pixel counts and levels. The tests fetch their files by asset id, through loadPicture or
 * through readAll below root(), so the first test to run makes the tree or finds the shared one.
 * They only read it and share nothing else, so their order does not matter. A picture that does
 * not decode arrives with zero sizes, which the size checks then report.
 */
#include <gtest/gtest.h>

#include "GeneratedTree.h"

namespace {

using generated_tree::readAll;
using generated_tree::root;

using generated_tree::loadPicture;
using generated_tree::Picture;

TEST(EngineResources, PicturesHaveTheirSizesAndChannels) {
  const struct {
    const char* id;
    int width, height, channels;
  } cases[] = {
      {"pxe/images/logo/default.png", 32, 32, 4},         {"pxe/images/ui/button.png", 80, 60, 4},
      {"pxe/images/logo/light.png", 64, 64, 4},           {"pxe/images/logo/corners.png", 64, 64, 4},
      {"pxe/images/logo/logo.png", 100, 100, 4},          {"pxe/images/ui/cursor.png", 24, 32, 4},
      {"pxe/images/ui/virtualInput.png", 399, 183, 4},    {"pxe/images/transitions/diagonalGradient.png", 128, 128, 3},
      {"pxe/images/transitions/tileSquare.png", 544, 32, 4},
  };
  for (const auto& c : cases) {
    Picture p = loadPicture(c.id);
    EXPECT_EQ(p.width, c.width) << c.id;
    EXPECT_EQ(p.height, c.height) << c.id;
    // The count is the file's own, as loadPicture asks for no conversion: an alpha channel added
    // to the gradient would fail here.
    EXPECT_EQ(p.channels, c.channels) << c.id;
  }
}

TEST(EngineResources, TransitionTilesGrowByTheirPixelCounts) {
  const struct {
    const char* id;
    std::vector<int> white;  // frames 1 to 16
  } cases[] = {
      {"pxe/images/transitions/tileSquare.png",
       {4, 16, 36, 64, 100, 144, 196, 256, 324, 400, 484, 576, 676, 784, 900, 1024}},
      {"pxe/images/transitions/tileCircle.png",
       {4, 24, 68, 148, 256, 376, 534, 724, 812, 880, 932, 964, 1000, 1012, 1020, 1024}},
      {"pxe/images/transitions/tileDiamond.png",
       {4, 24, 60, 112, 180, 264, 364, 480, 604, 712, 804, 880, 940, 984, 1012, 1024}},
  };
  for (const auto& c : cases) {
    Picture p = loadPicture(c.id);
    // 17 frames of 32 pixels make 544. The check is fatal because the loops below index by that
    // width and at() does no range check.
    ASSERT_EQ(p.width, 544) << c.id;
    for (int f = 0; f < 17; ++f) {
      int white = 0;
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          const uint8_t* px = p.at(f * 32 + x, y);
          // Only fully white or fully clear pixels: no partial alpha.
          ASSERT_TRUE(px[3] == 0 || (px[3] == 255 && px[0] == 255 && px[1] == 255 && px[2] == 255)) << c.id;
          white += px[3] == 255;
        }
      // Frame 0 is wholly clear and has no entry in the list, so frame f is held against entry f -
      // 1: frame 3 of tileSquare must have 36 white pixels, a 6 x 6 square, and frame 16 all 1024.
      EXPECT_EQ(white, f == 0 ? 0 : c.white[f - 1]) << c.id << " frame " << f;
    }
  }
}

TEST(EngineResources, DiagonalGradientPassesItsLevels) {
  Picture p = loadPicture("pxe/images/transitions/diagonalGradient.png");
  ASSERT_EQ(p.channels, 3);
  const int levels[][2] = {{0, 255}, {84, 255}, {95, 234}, {111, 186}, {127, 128}, {143, 70}, {159, 22}, {170, 0}, {254, 0}};
  for (const auto& [sum, level] : levels) {
    // Walks the top row to its end and then down the last column, so each sum gets one pixel
    // inside 128 x 128: 95 reads (95, 0), 170 reads (127, 43).
    const int x = std::min(sum, 127), y = sum - x;
    EXPECT_EQ(p.at(x, y)[0], level) << "x + y = " << sum;
    EXPECT_EQ(p.at(x, y)[0], p.at(x, y)[2]);
  }
}

TEST(EngineResources, ButtonFacesAndPreloaderPiecesLookAsDescribed) {
  Picture button = loadPicture("pxe/images/ui/button.png");
  const uint8_t faces[] = {0xC0, 0xD3, 0xA1};
  for (int f = 0; f < 3; ++f) {
    // The faces are stacked 20 rows apart, so face 1 is sampled at (40, 30), in its middle.
    EXPECT_EQ(button.at(40, f * 20 + 10)[0], faces[f]) << "face " << f;
    EXPECT_EQ(button.at(0, f * 20)[3], 0) << "corner of face " << f;
    EXPECT_EQ(button.at(1, f * 20)[3], 255);
  }
  Picture light = loadPicture("pxe/images/logo/light.png");
  EXPECT_GE(light.at(32, 32)[3], 240);
  EXPECT_NEAR(light.at(32 + 11, 32)[3], 128, 30);
  EXPECT_EQ(light.at(0, 32)[3], 0);
  Picture corners = loadPicture("pxe/images/logo/corners.png");
  EXPECT_NEAR(corners.at(0, 0)[3], 194, 10);
  EXPECT_NEAR(corners.at(0, 32)[3], 30, 6);
  EXPECT_EQ(corners.at(32, 32)[3], 0);
  Picture cursor = loadPicture("pxe/images/ui/cursor.png");
  EXPECT_EQ(cursor.at(0, 0)[3], 255) << "the tip is the top-left pixel";
  EXPECT_EQ(cursor.at(23, 0)[3], 0);
}

TEST(EngineResources, VirtualPadRegionsAreExactly206Bytes) {
  const std::string text = readAll(root() / "pxe/images/ui/virtualInput.txt");
  // The file is read in binary, so changed line ends or a missing last newline count too.
  EXPECT_EQ(text.size(), 206u);
  EXPECT_EQ(text.substr(0, 20), "base = 266 46 84 84\n");
  EXPECT_EQ(text.substr(text.size() - 19), "y = 133 138 132 45\n");
}

}  // namespace

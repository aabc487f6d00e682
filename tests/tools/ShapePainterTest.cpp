/*
 * Paints small shape lists written as JSON and checks the alpha and colour of single pixels in the
 * canvas that comes back. The tests cover which pixels a shape takes, how much of an edge pixel
 * counts with "aa", what happens where shapes overlap, and the exception for input that cannot be
 * read. The canvases are a few pixels wide, so that the expected numbers can be worked out by
 * hand.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "assetgen/ShapePainter.h"

namespace {

using assetgen::Canvas;
using assetgen::ShapePainter::paint;
using nlohmann::json;

// Any alpha above zero counts as one pixel, so this tells coverage but not strength.
int visibleCount(const Canvas& c) {
  int n = 0;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) n += c.at(x, y).a > 0;
  return n;
}

TEST(ShapePainter, PixelShapesTakeWholePixelsByTheirCentres) {
  const struct {
    const char* shapes;
    int visible;
  } cases[] = {
      {R"([{"rect": [1, 1, 3, 2]}])", 6},
      {R"([{"frame": [0, 0, 4, 4]}])", 12},
      // A one-pixel diagonal runs through the centres only.
      {R"([{"line": [0.5, 0.5, 5.5, 5.5]}])", 6},
      {R"([{"line": [-1, 4, 9, 4], "width": 2}])", 16},
      {R"([{"ring": [4, 4, 3]}])", 16},
      // The lower right quarter of the ring is left out.
      {R"([{"ring": [4, 4, 3], "gap": [0, 90]}])", 12},
      {R"([{"rect": [0, 0, 2, 1], "mirror": "xy"}])", 8},
  };
  for (const auto& c : cases) {
    // The frame is a 4 by 4 square less its 2 by 2 inside, 12 pixels. The wide line runs past both
    // sides and is clipped to 8 columns of 2 rows, 16. The mirrored rect appears in four corners,
    // 4 times 2.
    const Canvas canvas = paint(json::parse(c.shapes), 8, 8);
    EXPECT_EQ(visibleCount(canvas), c.visible) << c.shapes;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const uint8_t a = canvas.at(x, y).a;
        EXPECT_TRUE(a == 0 || a == 255) << c.shapes << " at " << x << "," << y;
      }
  }
}

TEST(ShapePainter, AntiAliasedEdgesCarryTheirCoverage) {
  // A half-pixel band and a triangle over one pixel's diagonal: half covered.
  const Canvas band = paint(json::parse(R"([{"rect": [0, 0, 2.5, 1], "aa": true}])"), 4, 1);
  EXPECT_EQ(band.at(1, 0).a, 255);
  // Half of 255 is 127.5, expected here rounded up.
  EXPECT_EQ(band.at(2, 0).a, 128);
  EXPECT_EQ(band.at(3, 0).a, 0);
  const Canvas triangle = paint(json::parse(R"([{"polygon": [0, 0, 1, 0, 0, 1], "aa": true}])"), 1, 1);
  EXPECT_NEAR(triangle.at(0, 0).a, 128, 9);
  // Without anti-aliasing the centre decides.
  const Canvas hard = paint(json::parse(R"([{"rect": [0, 0, 2.5, 1]}])"), 4, 1);
  EXPECT_EQ(hard.at(2, 0).a, 0);
}

TEST(ShapePainter, LaterShapesCoverEarlierOnesAndKeepTheirAlpha) {
  const Canvas c = paint(json::parse(R"([{"rect": [0, 0, 2, 1]},
                                          {"rect": [1, 0, 2, 1], "colour": "808080", "alpha": 166}])"),
                         3, 1);
  EXPECT_EQ(c.at(0, 0).r, 255);
  EXPECT_EQ(c.at(1, 0).r, 0x80);
  EXPECT_EQ(c.at(1, 0).a, 166) << "the later shape replaces, it does not blend";
  EXPECT_EQ(c.at(2, 0).a, 166);
}

TEST(ShapePainter, RefusesShapesItCannotRead) {
  const char* cases[] = {
      R"([{"width": 2}])",
      R"([{"rect": [0, 0, 1]}])",
      R"([{"rect": [0, 0, 1, 1], "line": [0, 0, 1, 1]}])",
      R"([{"polygon": [0, 0, 1]}])",
      R"([{"rect": [0, 0, 1, 1], "colour": "white"}])",
      R"([{"rect": [0, 0, 1, 1], "mirror": "z"}])",
      R"([{"ring": [1, 1, 1], "gap": [0]}])",
  };
  for (const char* shapes : cases) {
    try {
      paint(json::parse(shapes), 4, 4);
      // Reached only if paint() returns. A JSON parse error is no std::runtime_error, so a typing
      // slip in a case is not taken for a refusal.
      ADD_FAILURE() << shapes << " was accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("shape"), std::string::npos) << e.what();
    }
  }
}

}  // namespace

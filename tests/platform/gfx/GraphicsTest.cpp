/*
 * Checks what a Graphics keeps and measures, and what gradients look like once drawn. The bounds
 * tests compare rectangles only, first for one Graphics and then for a small display tree where
 * position, scale, scroll rectangle and visibility count. The gradient tests check the box matrix
 * by itself, then fill a Shape, draw it into a BitmapData and read single pixels back, with a few
 * levels of slack.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/display/Shape.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/DisplayBounds.h"
#include "platform/gfx/Graphics.h"

namespace kit {
namespace {

// Shift 24 picks alpha, 16 red, 8 green and 0 blue.
int channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

TEST(Graphics, ShapesNeedAFillOrALine) {
  Graphics g;
  g.drawRect(0, 0, 10, 10);
  g.drawQuads(std::vector<double>{0, 0, 1, 1});
  g.drawTriangles(std::vector<double>{0, 0, 1, 0, 0, 1});
  EXPECT_TRUE(g.empty());
  g.lineStyle(1, 0xFFFFFF);
  g.drawRect(0, 0, 10, 10);
  EXPECT_FALSE(g.empty());
  g.clear();
  EXPECT_TRUE(g.empty());
  EXPECT_EQ(g.bounds(), Rectangle());
}

TEST(Graphics, BoundsCoverWhatIsDrawn) {
  struct Case {
    const char* name;
    std::function<void(Graphics&)> draw;
    Rectangle want;
  };
  const Case cases[] = {
      {"rectangle", [](Graphics& g) { g.drawRect(2, 3, 10, 5); }, {2, 3, 10, 5}},
      {"two rectangles", [](Graphics& g) { g.drawRect(2, 3, 10, 5), g.drawRect(-4, 0, 1, 1); }, {-4, 0, 16, 8}},
      {"quads through their transforms",
       [](Graphics& g) {
         // Six numbers make one transform, a, b, c, d, tx, ty: the 4 x 2 quad doubles to 8 x 4 and
         // moves to (10, 20).
         g.drawQuads(std::vector<double>{0, 0, 4, 2}, {}, std::vector<double>{2, 0, 0, 2, 10, 20});
       },
       {10, 20, 8, 4}},
      {"quads by translation only",
       [](Graphics& g) { g.drawQuads(std::vector<double>{0, 0, 4, 2}, {}, std::vector<double>{5, 6}); },
       {5, 6, 4, 2}},
      {"triangles", [](Graphics& g) { g.drawTriangles(std::vector<double>{0, 0, 8, 1, 3, 9}); }, {0, 0, 8, 9}},
      {"circle", [](Graphics& g) { g.drawCircle(10, 10, 5); }, {5, 5, 10, 10}},
  };
  for (const auto& c : cases) {
    Graphics g;
    g.beginFill(0xFF0000);
    c.draw(g);
    EXPECT_EQ(g.bounds(), c.want) << c.name;
  }
}

TEST(Graphics, BoundsOfADisplayTree) {
  Sprite root;
  root.x = 100;
  root.graphics().beginFill(0);
  root.graphics().drawRect(0, 0, 10, 10);
  auto child = std::make_shared<Shape>();
  child->x = 20, child->scaleX = 2;
  child->graphics().beginFill(0);
  child->graphics().drawRect(0, 0, 5, 30);
  root.addChild(child);
  // The child spans x 20 to 30, its width 5 doubled, and y 0 to 30; joined with the root's 10 x 10
  // that is 30 x 30, moved by root.x.
  EXPECT_EQ(getBounds(root), (Rectangle{100, 0, 30, 30}));
  EXPECT_EQ(getBounds(*child, &root), (Rectangle{20, 0, 10, 30}));
  // A scroll rectangle clips what counts.
  root.scrollRect = Rectangle{0, 0, 25, 20};
  EXPECT_EQ(getBounds(root), (Rectangle{100, 0, 25, 20}));
  child->visible = false;
  EXPECT_EQ(getBounds(root), (Rectangle{100, 0, 10, 10}));
}

TEST(Graphics, GradientBoxTurnedAQuarterRunsDown) {
  Matrix m;
  m.createGradientBox(20, 10, std::numbers::pi / 2, 0, 0);
  // The gradient's ends land on the box's top and bottom edges, at half its width.
  Point top = m.transformPoint(-819.2, 0), bottom = m.transformPoint(819.2, 0);
  EXPECT_NEAR(top.y, 0, 1e-9);
  EXPECT_NEAR(bottom.y, 10, 1e-9);
  EXPECT_NEAR(top.x, 10, 1e-9);
}

TEST(Graphics, GradientDrawnIntoABitmap) {
  // A colour fading to transparent, top to bottom, as the fade transition draws it.
  Shape shape;
  Matrix box;
  box.createGradientBox(4, 64, std::numbers::pi / 2);
  shape.graphics().beginGradientFill(GradientType::Linear, {0x00FF00, 0x00FF00}, {1, 0}, {0, 255}, box);
  shape.graphics().drawRect(0, 0, 4, 64);
  BitmapData b(4, 64, true, 0);
  b.draw(shape);
  // At pixel centres the alpha is 255 * (1 - 0.5 / 64), about 253, in row 0, about 125 in row 32
  // and 2 in row 63.
  EXPECT_GE(channel(b.getPixel32(1, 0), 24), 250);
  EXPECT_NEAR(channel(b.getPixel32(1, 32), 24), 127, 6);
  EXPECT_LE(channel(b.getPixel32(1, 63), 24), 5);
  EXPECT_EQ(b.getPixel32(1, 32) & 0xFFFFFF, 0x00FF00u);  // the colour stays, only alpha fades
}

TEST(Graphics, ThreeStopGradientHitsItsMiddleColour) {
  Shape shape;
  Matrix box;
  // The box is 255 wide, so a column's number is also its ratio and the middle stop falls in
  // column 127.
  box.createGradientBox(255, 1);
  shape.graphics().beginGradientFill(GradientType::Linear, {0xFF0000, 0x00FF00, 0x0000FF}, {1, 1, 1}, {0, 127, 255},
                                     box);
  shape.graphics().drawRect(0, 0, 255, 1);
  BitmapData b(255, 1, false, 0);
  b.draw(shape);
  EXPECT_GE(channel(b.getPixel32(127, 0), 8), 250);
  EXPECT_GE(channel(b.getPixel32(0, 0), 16), 250);
  EXPECT_GE(channel(b.getPixel32(254, 0), 0), 250);
}

}  // namespace
}  // namespace kit

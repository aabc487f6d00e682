/*
 * Draws small display lists into a hidden 64 x 64 window and compares single pixels read back from
 * it with colours worked out beforehand, through GL and through the software compositor. A test
 * puts objects on the stage, calls drawFrame and then reads with pixelAt, mostly within
 * nearColor's tolerance, as the two renderers round differently. The stage lives for a whole test,
 * so tests that loop over cases empty it before each one. Some tests also follow HeldBytes
 * counters, which are compared with a value taken earlier in the same test rather than with fixed
 * totals.
 */
#include <stb_image_write.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>

#include "QuadShader.h"
#include "RenderFixture.h"
#include "platform/core/HeldBytes.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/GLBackend.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ShaderFilter.h"
#include "support/TempFolder.h"

namespace kit::test {
namespace {

// Left half red, right half blue, 4 x 2 texels.
std::shared_ptr<BitmapData> twoColours() {
  auto b = std::make_shared<BitmapData>(4, 2, true, 0xFFFF0000);
  b->fillRect({2, 0, 2, 2}, 0xFF0000FF);
  return b;
}

std::shared_ptr<Shape> rect(uint32_t color, Rectangle r, double alpha = 1) {
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(color, alpha);
  s->graphics().drawRect(r.x, r.y, r.width, r.height);
  s->graphics().endFill();
  return s;
}

// Quads of one whole texture through the quad shader, one per transform.
std::shared_ptr<Sprite> quads(const std::shared_ptr<GraphicsShader>& shader, const BitmapData& texture,
                              const std::vector<double>& transforms) {
  auto canvas = std::make_shared<Sprite>();
  std::vector<double> rects;
  // A transform is six numbers, a b c d tx ty, and each gets its own rectangle of x, y, width and
  // height. With 12 numbers the loop adds two rectangles.
  for (size_t i = 0; i < transforms.size() / 6; ++i)
    rects.insert(rects.end(), {0, 0, double(texture.width()), double(texture.height())});
  canvas->graphics().beginShaderFill(shader);
  canvas->graphics().drawQuads(rects, {}, transforms);
  return canvas;
}

// Four texels by two at scale 4 cover x 8..23 and y 16..23, with the colours meeting between x 15
// and 16. The points read are the outermost pixels of both halves and the first ones past the
// edges, so a shift by one pixel or smoothing across the seam fails.
TEST_P(RenderTest, TwoColourTextureLandsOnItsPixels) {
  auto bitmap = std::make_shared<Bitmap>(twoColours());
  bitmap->x = 8, bitmap->y = 16;
  bitmap->scaleX = bitmap->scaleY = 4;  // 16 x 8 pixels
  stage().addChild(bitmap);
  drawFrame();
  EXPECT_TRUE(nearColor(pixelAt(8, 16), 0xFFFF0000));
  EXPECT_TRUE(nearColor(pixelAt(15, 23), 0xFFFF0000));
  EXPECT_TRUE(nearColor(pixelAt(16, 16), 0xFF0000FF));
  EXPECT_TRUE(nearColor(pixelAt(23, 23), 0xFF0000FF));
  EXPECT_TRUE(nearColor(pixelAt(7, 16), 0xFF000000));
  EXPECT_TRUE(nearColor(pixelAt(24, 20), 0xFF000000));
  EXPECT_TRUE(nearColor(pixelAt(12, 24), 0xFF000000));
}

TEST_P(RenderTest, QuadShaderColourHandling) {
  struct Case {
    std::string name;
    uint32_t texel;
    std::vector<double> multiplier, offset;  // empty: no colour transform
    double alpha;
    uint32_t background, want;
    bool transform = true;  // the shader's hasTransform
  };
  // Colours are blended premultiplied: red at alpha 0.5 over blue gives 255 x 0.5 = 0x80 red and
  // 255 x 0.5 = 0x7F blue. The alpha offset is added before the vertex alpha multiplies: 128 + 127
  // = 255, then half of that is 0x7F; the other order would give 64 + 127 = 191. Without the
  // transform flag neither the multiplier nor the alpha of 0.5 has an effect.
  const Case cases[] = {
      {"red multiplier 0.5 halves red", 0xFFFFFFFF, {0.5, 1, 1, 1}, {0, 0, 0, 0}, 1, 0xFF000000, 0xFF80FFFF},
      {"no transform: the texel unchanged", 0xFFFF0000, {0.5, 1, 1, 1}, {0, 0, 0, 0}, 0.5, 0xFF0000FF, 0xFFFF0000,
       false},
      {"alpha 0.5 blends premultiplied", 0xFFFF0000, {}, {}, 0.5, 0xFF0000FF, 0xFF80007F},
      {"half-transparent texel", 0x80FF0000, {}, {}, 1, 0xFF0000FF, 0xFF80007F},
      {"transparent texel ignores offsets", 0x00FFFFFF, {1, 1, 1, 1}, {255, 255, 255, 255}, 1, 0xFF00FF00,
       0xFF00FF00},
      {"alpha offset raises alpha first", 0x80FF0000, {1, 1, 1, 1}, {0, 0, 0, 127}, 0.5, 0xFF000000, 0xFF7F0000},
      {"offset driving alpha to 0", 0xFFFF0000, {1, 1, 1, 1}, {0, 0, 0, -255}, 1, 0xFF0000FF, 0xFF0000FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stage().removeChildren();
    stage().color = c.background;
    auto texture = std::make_shared<BitmapData>(2, 2, true, c.texel);
    // A new shader for each case, so that no multiplier or offset of the case before remains in
    // its parameters.
    auto shader = makeQuadShader();
    shader->bitmap()->input = texture;
    bool colored = !c.multiplier.empty();
    shader->parameter("hasColorTransform")->value = {colored ? 1.0 : 0.0};
    shader->parameter("hasTransform")->value = {c.transform ? 1.0 : 0.0};
    // One alpha for each of the quad's four vertices.
    shader->parameter("alpha")->value = {c.alpha, c.alpha, c.alpha, c.alpha};
    if (colored) {
      auto& m = shader->parameter("colorMultiplier")->value;
      auto& o = shader->parameter("colorOffset")->value;
      m.clear(), o.clear();
      // Multiplier and offset have four components per vertex, so both lists end with 16 numbers,
      // the same four repeated.
      for (int v = 0; v < 4; ++v) {
        m.insert(m.end(), c.multiplier.begin(), c.multiplier.end());
        o.insert(o.end(), c.offset.begin(), c.offset.end());
      }
    }
    // The 2 x 2 texture at scale 8 covers 10..25 in both directions: (15, 15) lies inside it and
    // (5, 5) shows the background.
    stage().addChild(quads(shader, *texture, {8, 0, 0, 8, 10, 10}));
    drawFrame();
    EXPECT_TRUE(nearColor(pixelAt(15, 15), c.want));
    EXPECT_TRUE(nearColor(pixelAt(5, 5), c.background | 0xFF000000));
  }
}

TEST_P(RenderTest, DisplayObjectAlphaAndColourTransform) {
  struct Case {
    std::string name;
    // Receives the bitmap first and its parent second, and runs when both are already on the
    // stage.
    std::function<void(DisplayObject&, Sprite&)> set;
    uint32_t texel, background, want;
  };
  // Alphas multiply down the tree: 0.5 x 0.5 leaves a quarter of white, 255 / 4 = 0x40 over black.
  // In the offset case the red and alpha offsets would turn the empty texel into opaque red if
  // they were applied to it, so blue must remain.
  const Case cases[] = {
      {"red multiplier 0.5", [](DisplayObject& o, Sprite&) { o.colorTransform.redMultiplier = 0.5; }, 0xFFFFFFFF,
       0xFF000000, 0xFF80FFFF},
      {"parent alpha 0.5", [](DisplayObject&, Sprite& p) { p.alpha = 0.5; }, 0xFFFFFFFF, 0xFF000000, 0xFF808080},
      {"alpha of both multiplies", [](DisplayObject& o, Sprite& p) { o.alpha = 0.5, p.alpha = 0.5; }, 0xFFFFFFFF,
       0xFF000000, 0xFF404040},
      {"offsets skip transparent texels",
       [](DisplayObject& o, Sprite&) { o.colorTransform.redOffset = o.colorTransform.alphaOffset = 255; },
       0x00000000, 0xFF0000FF, 0xFF0000FF},
      {"parent colour transform applies after the child's",
       [](DisplayObject& o, Sprite& p) {
         // Black plus 255 is full green, which the parent then halves to 0x80. Applied the other
         // way round, the parent would halve 0 and the offset would leave 0xFF.
         o.colorTransform.greenOffset = 255;
         p.colorTransform.greenMultiplier = 0.5;
       },
       0xFF000000, 0xFF000000, 0xFF008000},
      {"invisible parent hides", [](DisplayObject&, Sprite& p) { p.visible = false; }, 0xFFFFFFFF, 0xFF000000,
       0xFF000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stage().removeChildren();
    stage().color = c.background;
    auto parent = std::make_shared<Sprite>();
    auto bitmap = std::make_shared<Bitmap>(std::make_shared<BitmapData>(8, 8, true, c.texel));
    parent->addChild(bitmap);
    stage().addChild(parent);
    c.set(*bitmap, *parent);
    drawFrame();
    EXPECT_TRUE(nearColor(pixelAt(4, 4), c.want));
  }
}

TEST_P(RenderTest, BlendModesOnAKnownPair) {
  // Destination 0x804020, source 0x4080C0, both opaque.
  struct Case {
    BlendMode mode;
    uint32_t want;
  };
  // Worked per channel. Multiply: 0x80 x 0x40 / 255 = 0x20. Screen is the sum less that product:
  // 0x80 + 0x40 - 0x20 = 0xA0. Subtract takes the source from the destination and stops at 0, so
  // only red is left. Erase and Alpha use just the source's alpha: being opaque, it clears the
  // destination, alpha included, in the first and keeps it whole in the second.
  const Case cases[] = {
      {BlendMode::Normal, 0xFF4080C0},   {BlendMode::Add, 0xFFC0C0E0},     {BlendMode::Multiply, 0xFF202018},
      {BlendMode::Screen, 0xFFA0A0C8},   {BlendMode::Subtract, 0xFF400000}, {BlendMode::Darken, 0xFF404020},
      {BlendMode::Lighten, 0xFF8080C0},  {BlendMode::Erase, 0x00000000},   {BlendMode::Alpha, 0xFF804020},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    stage().removeChildren();
    stage().addChild(rect(0x804020, {0, 0, 32, 64}));
    stage().addChild(rect(0x804020, {32, 0, 32, 64}));
    // The same blend through the object's mode (left) and through the
    // graphics' override (right).
    auto byObject = rect(0x4080C0, {8, 8, 16, 16});
    byObject->blendMode = c.mode;
    stage().addChild(byObject);
    auto byOverride = std::make_shared<Shape>();
    // Recorded ahead of the fill it is to affect; the shape's own blendMode is left alone.
    byOverride->graphics().overrideBlendMode(c.mode);
    byOverride->graphics().beginFill(0x4080C0);
    byOverride->graphics().drawRect(40, 8, 16, 16);
    stage().addChild(byOverride);
    drawFrame();
    EXPECT_TRUE(nearColor(pixelAt(16, 16), c.want));
    EXPECT_TRUE(nearColor(pixelAt(48, 16), c.want));
    // Below both squares: a blend mode must not touch the destination outside its shape.
    EXPECT_TRUE(nearColor(pixelAt(16, 40), 0xFF804020));
  }
}

TEST_P(RenderTest, RotatedContainerClipsToItsScrollRect) {
  // A 20 x 20 view turned by 45 degrees about its centre at (32, 32): the
  // picture is a diamond whose corners lie 14.1 pixels from the centre.
  auto root = std::make_shared<Sprite>();
  root->x = root->y = 32;
  root->rotation = 45;
  auto view = std::make_shared<Sprite>();
  // Moves the view by half its size, so that the centre of the clip lies on the root's origin, the
  // point the rotation turns about.
  view->x = view->y = -10;
  view->scrollRect = Rectangle{0, 0, 20, 20};
  // Far larger than the view, so the edges seen are those of the clip and not of the rectangle.
  view->addChild(rect(0xFF0000, {-100, -100, 200, 200}));
  root->addChild(view);
  stage().addChild(root);
  drawFrame();
  // Inside the diamond |dx| + |dy| from the centre stays below 14.1. Taken at pixel centres, (32,
  // 20) gives 12 and (44, 32) gives 13, both inside, while (24, 24) gives 15 and (40, 40) gives
  // 17. A clip to the unrotated square, 22..41, would show red at the last two.
  EXPECT_TRUE(nearColor(pixelAt(32, 32), 0xFFFF0000));
  EXPECT_TRUE(nearColor(pixelAt(32, 20), 0xFFFF0000));  // towards the top corner
  EXPECT_TRUE(nearColor(pixelAt(44, 32), 0xFFFF0000));
  // Inside the unrotated square, outside the diamond.
  EXPECT_TRUE(nearColor(pixelAt(24, 24), 0xFF000000));
  EXPECT_TRUE(nearColor(pixelAt(40, 40), 0xFF000000));
  EXPECT_TRUE(nearColor(pixelAt(32, 50), 0xFF000000));
}

// A solid rectangle over all of a clipped view, as a camera's background
// is: an opaque one may be drawn as a fill of the clip, which must show the
// same colours as the shape; anything that lets the background through is
// drawn as a shape.
TEST_P(RenderTest, RectanglesCoveringAClippedView) {
  struct Case {
    std::string name;
    double alpha;
    std::function<void(Sprite& view, Shape& shape)> set;
    uint32_t want;  // inside the clip, over a blue background
  };
  // The colour transform gives red 0x40 x 0.5 = 0x20 and blue 0x20 + 100 = 0x84. Half alpha over
  // blue gives 0x20, 0x60 and 16 + 128 = 0x90. The alpha offset lifts 0.5, about 128, by 128 to
  // full, so the plain colour returns. Adding to the blue background stops at 0xFF.
  const Case cases[] = {
      {"opaque", 1, [](Sprite&, Shape&) {}, 0xFF40C020},
      {"opaque through a colour transform",
       1,
       [](Sprite& view, Shape&) {
         view.colorTransform.redMultiplier = 0.5;
         view.colorTransform.blueOffset = 100;
       },
       0xFF20C084},
      {"half alpha", 0.5, [](Sprite&, Shape&) {}, 0xFF206090},
      {"a faded view", 1, [](Sprite& view, Shape&) { view.alpha = 0.5; }, 0xFF206090},
      {"an alpha offset that makes it opaque",
       0.5,
       [](Sprite& view, Shape&) { view.colorTransform.alphaOffset = 128; },
       0xFF40C020},
      {"added", 1, [](Sprite&, Shape& shape) { shape.blendMode = BlendMode::Add; }, 0xFF40C0FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stage().removeChildren();
    stage().color = 0xFF0000FF;
    auto view = std::make_shared<Sprite>();
    view->x = 10, view->y = 12;
    view->scrollRect = Rectangle{0, 0, 30, 20};
    // Spans -5..35 in the view's coordinates and so overhangs the 30 x 20 clip on all four sides.
    auto shape = rect(0x40C020, {-5, -5, 40, 40}, c.alpha);
    view->addChild(shape);
    stage().addChild(view);
    // Called once the shape is in the view and the view on the stage.
    c.set(*view, *shape);
    drawFrame();
    // The clip covers x 10..39 and y 12..31: its first and last pixels and one in the middle, then
    // below one pixel just past each of its four sides.
    for (auto [x, y] : {std::pair{10, 12}, {39, 31}, {25, 20}}) EXPECT_TRUE(nearColor(pixelAt(x, y), c.want)) << x;
    for (auto [x, y] : {std::pair{9, 12}, {40, 31}, {25, 11}, {25, 32}})
      EXPECT_TRUE(nearColor(pixelAt(x, y), 0xFF0000FF)) << x << "," << y;
  }
}

TEST_P(RenderTest, AxisAlignedScrollRectScrollsAndClips) {
  auto view = std::make_shared<Sprite>();
  view->x = 10, view->y = 10;
  // Local x 100 lands on the view's own x, 10, so the content moves left by 100 and the
  // rectangle's edge at 110 comes to x 20.
  view->scrollRect = Rectangle{100, 0, 20, 20};
  view->addChild(rect(0x00FF00, {0, 0, 110, 40}));  // its right edge shows at x 10..19
  stage().addChild(view);
  drawFrame();
  EXPECT_TRUE(nearColor(pixelAt(10, 10), 0xFF00FF00));
  EXPECT_TRUE(nearColor(pixelAt(19, 29), 0xFF00FF00));
  // Inside the clip, which reaches x 29, but past the end of the rectangle, so this checks the
  // scrolling. The two points after it lie on the rectangle but outside the clip, so they check
  // the clipping.
  EXPECT_TRUE(nearColor(pixelAt(20, 10), 0xFF000000));
  EXPECT_TRUE(nearColor(pixelAt(10, 30), 0xFF000000));
  EXPECT_TRUE(nearColor(pixelAt(9, 15), 0xFF000000));
}

// The per-vertex values given by the fill's shader, or carried by the quads
// themselves (which then beat the shader's).
TEST_P(RenderTest, DrawQuadsWithTransformsAndPerVertexAttributes) {
  auto texture = twoColours();
  // Quad 0: scaled 4x at (4, 4). Quad 1: turned 90 degrees clockwise and
  // scaled 4x, its origin at (40, 4): the texture's top row runs downwards.
  const std::vector<double> transforms = {4, 0, 0, 4, 4, 4, 0, 4, -4, 0, 40, 4};
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "values of the quads" : "values of the shader");
    stage().removeChildren();
    auto shader = makeQuadShader();
    shader->bitmap()->input = texture;
    // makeQuadShader leaves colours off, and the multipliers tested here need them on.
    shader->parameter("hasColorTransform")->value = {1};
    std::shared_ptr<Sprite> canvas;
    if (own) {
      // Values the quads override: they would hide everything.
      shader->parameter("alpha")->value = {0};
      shader->parameter("colorMultiplier")->value = {0, 0, 0, 1};
      // This local list hides the helper function of the same name, which the other branch calls.
      std::vector<gfx::Quad> quads(2);
      for (size_t q = 0; q < 2; ++q) {
        // Six numbers per quad, in the order Matrix takes them. For quad 1 a point (x, y) goes to
        // (40 - 4y, 4 + 4x), which is the quarter turn. The multiplier has three entries, as alpha
        // is a field of its own.
        const double* t = &transforms[q * 6];
        quads[q] = {{0, 0, 4, 2}, Matrix{t[0], t[1], t[2], t[3], t[4], t[5]}, 1, {1, 1, 1}, {0, 0, 0, 0}};
      }
      quads[1].alpha = 0.5f;
      quads[1].multiplier[0] = 0;
      canvas = std::make_shared<Sprite>();
      canvas->graphics().beginShaderFill(shader);
      canvas->graphics().drawQuads(quads);
    } else {
      // Quad 0 opaque, quad 1 at half alpha; quad 1 also tinted: no red.
      shader->parameter("alpha")->value = {1, 1, 1, 1, 0.5, 0.5, 0.5, 0.5};
      // Four numbers for each of eight vertices: the first line is quad 0 and the second is quad
      // 1, whose red is 0.
      shader->parameter("colorMultiplier")->value = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                     0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1};
      shader->parameter("colorOffset")->value = std::vector<double>(32, 0);
      canvas = quads(shader, *texture, transforms);
    }
    stage().addChild(canvas);
    drawFrame();
    EXPECT_TRUE(nearColor(pixelAt(5, 5), 0xFFFF0000));
    // The last pixel of quad 0, which covers x 4..19 and y 4..11.
    EXPECT_TRUE(nearColor(pixelAt(19, 11), 0xFF0000FF));
    EXPECT_TRUE(nearColor(pixelAt(21, 5), 0xFF000000));
    // Quad 1 covers x 32..40, y 4..20; red texels become black, blue ones half blue.
    EXPECT_TRUE(nearColor(pixelAt(38, 6), 0xFF000000));
    // Row 18 is texel column (18 - 4) / 4 = 3, a blue one, at half alpha over black.
    EXPECT_TRUE(nearColor(pixelAt(38, 18), 0xFF000080));
    EXPECT_TRUE(nearColor(pixelAt(31, 18), 0xFF000000));
  }
}

TEST_P(RenderTest, ShaderFillCapturesValuesWhenRecorded) {
  auto red = std::make_shared<BitmapData>(2, 2, true, 0xFFFF0000);
  auto green = std::make_shared<BitmapData>(2, 2, true, 0xFF00FF00);
  auto shader = makeQuadShader();
  auto canvas = std::make_shared<Sprite>();
  auto& g = canvas->graphics();
  shader->bitmap()->input = red;
  shader->parameter("alpha")->value = {1, 1, 1, 1};
  // The texture and the parameter values are taken at this call, so the same shader can be changed
  // and used for a second fill in the same graphics.
  g.beginShaderFill(shader);
  g.drawQuads(std::vector<double>{0, 0, 2, 2}, {}, std::vector<double>{4, 0, 0, 4, 0, 0});
  // The same shader object, reused with other values, as batches do.
  shader->bitmap()->input = green;
  shader->parameter("alpha")->value = {0.5, 0.5, 0.5, 0.5};
  g.beginShaderFill(shader);
  g.drawQuads(std::vector<double>{0, 0, 2, 2}, {}, std::vector<double>{4, 0, 0, 4, 16, 0});
  // Changes after recording change nothing.
  shader->bitmap()->input = nullptr;
  shader->parameter("alpha")->value = {0, 0, 0, 0};
  stage().addChild(canvas);
  drawFrame();
  EXPECT_TRUE(nearColor(pixelAt(4, 4), 0xFFFF0000));
  // The second quad, x 16..23, with its own texture and alpha: green 255 x 0.5 = 0x80. A value
  // left from the first fill would show as red or as full green.
  EXPECT_TRUE(nearColor(pixelAt(20, 4), 0xFF008000));
}

TEST_P(RenderTest, LinearGradientRunsTopToBottom) {
  auto shape = std::make_shared<Shape>();
  Matrix box;
  // A quarter turn makes the gradient, which runs left to right at angle 0, run downwards across
  // the 64 rows.
  box.createGradientBox(64, 64, std::numbers::pi / 2);
  shape->graphics().beginGradientFill(GradientType::Linear, {0xFF0000, 0x0000FF}, {1, 1}, {0, 255}, box);
  shape->graphics().drawRect(0, 0, 64, 64);
  stage().addChild(shape);
  drawFrame();
  // The wider tolerance allows for sampling at pixel centres: row 0 is already half a pixel in,
  // about 2 of 255 away from pure red. The three points differ in x as well, which must have no
  // effect.
  EXPECT_TRUE(nearColor(pixelAt(10, 0), 0xFFFF0000, 8));
  EXPECT_TRUE(nearColor(pixelAt(50, 63), 0xFF0000FF, 8));
  EXPECT_TRUE(nearColor(pixelAt(30, 32), 0xFF800080, 8));
}

TEST_P(RenderTest, BitmapChangesReachTheScreen) {
  auto data = std::make_shared<BitmapData>(4, 4, true, 0xFFFF0000);
  stage().addChild(std::make_shared<Bitmap>(data));
  drawFrame();
  EXPECT_TRUE(nearColor(pixelAt(1, 1), 0xFFFF0000));
  // The bitmap on the stage is not touched; changing the data in place must be enough for the next
  // frame to show it.
  data->setPixel32(1, 1, 0xFF00FF00);
  drawFrame();
  EXPECT_TRUE(nearColor(pixelAt(1, 1), 0xFF00FF00));
  // The Bitmap stays on the stage with its data gone, and the frame must draw the background
  // there.
  data->dispose();
  drawFrame();
  EXPECT_TRUE(nearColor(pixelAt(1, 1), 0xFF000000));
}

TEST_P(RenderTest, AFilePictureOnTheGpuKeepsNoSecondCopyAndStillReads) {
  // Left half red, right half blue, 4 x 2, as a file.
  std::vector<uint8_t> rgba;
  // Bytes in R, G, B, A order, the colour chosen by the column i % 4, so both rows are alike.
  for (int i = 0; i < 8; ++i) rgba.insert(rgba.end(), i % 4 < 2 ? std::initializer_list<uint8_t>{255, 0, 0, 255}
                                                                 : std::initializer_list<uint8_t>{0, 0, 255, 255});
  const support::TempFolder folder("render");
  const auto path = folder.path() / "picture.png";
  // The last argument is the length of a row in bytes, 4 pixels x 4 bytes.
  ASSERT_TRUE(stbi_write_png(path.string().c_str(), 4, 2, 4, rgba.data(), 16));
  auto data = BitmapData::fromFile(path.string());
  ASSERT_NE(data, nullptr);
  auto bitmap = std::make_shared<Bitmap>(data);
  bitmap->scaleX = bitmap->scaleY = 4;
  stage().addChild(bitmap);
  // Taken after the file is decoded, so it already includes the picture's 4 x 2 x 4 = 32 bytes;
  // letting them go therefore shows as -32.
  const int64_t before = HeldBytes::get(Held::Pixels);
  drawFrame();
  // The GL renderer's texture holds it; the software compositor reads the
  // pixels every frame.
  const bool gl = GetParam() == Mode::GL;
  EXPECT_EQ(data->pixelsReleased(), gl);
  EXPECT_EQ(HeldBytes::get(Held::Pixels) - before, gl ? -32 : 0);
  // The first pass reads the frame already drawn, the second one drawn after the pixels were let
  // go, which GL can take only from its texture.
  for (int frame = 0; frame < 2; ++frame) {
    EXPECT_TRUE(nearColor(pixelAt(1, 1), 0xFFFF0000));
    EXPECT_TRUE(nearColor(pixelAt(9, 1), 0xFF0000FF));
    drawFrame();
  }
  // Read back, the pixels are the file's.
  EXPECT_EQ(data->getPixel32(1, 1), 0xFFFF0000u);
  EXPECT_EQ(data->getPixel32(2, 0), 0xFF0000FFu);
  EXPECT_EQ(HeldBytes::get(Held::Pixels), before);
  // Changed, the new pixels reach the screen.
  data->setPixel32(0, 0, 0xFF00FF00);
  drawFrame();
  EXPECT_TRUE(nearColor(pixelAt(1, 1), 0xFF00FF00));
  EXPECT_TRUE(nearColor(pixelAt(9, 1), 0xFF0000FF));
}

TEST_P(RenderTest, TextureBytesFollowUploadsAndReleases) {
  if (GetParam() != Mode::GL) GTEST_SKIP() << "textures are GL's";
  drawFrame();  // the frame's own target
  const int64_t textures = HeldBytes::get(Held::Textures);
  auto data = std::make_shared<BitmapData>(16, 8, true, 0xFFFF0000);
  stage().addChild(std::make_shared<Bitmap>(data));
  drawFrame();
  EXPECT_EQ(HeldBytes::get(Held::Textures) - textures, 16 * 8 * 4);
  EXPECT_GT(HeldBytes::get(Held::GLBuffers), 0);
  // Disposing is followed by one more frame before the count is read, and the count must then be
  // exactly what it was before the picture.
  data->dispose();
  drawFrame();
  EXPECT_EQ(HeldBytes::get(Held::Textures), textures);
}

TEST_P(RenderTest, ATallPictureReachesTheScreenWholeRowByRow) {
  // Wide enough for 128 rows a band, tall enough for several bands and a
  // short last one; every row its own colour.
  constexpr int kWidth = GLBackend::kUploadBandPixels / 128, kHeight = 400;
  // Green moves by 7 from row to row, more than the tolerance of 1, so a picture off by a single
  // row fails. Green repeats only after 256 rows, by which time red has grown by 8 x 20 = 160. The
  // largest red, at row 399, is 12 x 20 = 240 and still fits its byte.
  auto rowColour = [](int row) {
    return 0xFF000040u | uint32_t((row / 32) * 20) << 16 | uint32_t((row * 7) & 0xFF) << 8;
  };
  auto data = std::make_shared<BitmapData>(kWidth, kHeight, true, 0);
  for (int y = 0; y < kHeight; ++y) data->fillRect({0, double(y), double(kWidth), 1}, rowColour(y));
  // Strips of 8 columns side by side, the k-th showing rows 64k to 64k + 63.
  const int strips = (kHeight + kSize - 1) / kSize;
  for (int k = 0; k < strips; ++k) {
    auto strip = std::make_shared<Bitmap>(data);
    strip->x = 8 * k;
    // Moves row 64k to the top of the window. Strips are not cut to 8 columns: a later one simply
    // covers those before it from its own x on.
    strip->y = -kSize * k;
    stage().addChild(strip);
  }
  drawFrame();
  for (int row = 0; row < kHeight; ++row) {
    const int k = row / kSize;
    // Row 130, for example, is in strip 2 and is read at (19, 2).
    ASSERT_TRUE(nearColor(pixelAt(8 * k + 3, row - kSize * k), rowColour(row), 1)) << "row " << row;
  }
}

// A task for after the present runs once, after the frame in which it was
// asked for has been drawn and shown (what that frame drew can be read);
// one it adds runs after the following frame.
TEST_P(RenderTest, AfterPresentTasksRunOnceTheFrameIsShown) {
  std::vector<std::string> said;
  auto square = std::make_shared<BitmapData>(4, 4, true, 0xFF00FF00);
  stage().addEventListener(Event::ENTER_FRAME, [&](Event&) {
    said.push_back("frame");
    // True in the first frame only, as the list grows with each one, so the square and the task
    // are added once.
    if (said.size() == 1) {
      stage().addChild(std::make_shared<Bitmap>(square));
      Application::afterPresent([&] {
        // Reads the window from inside the task, so the word recorded tells whether the frame's
        // drawing was there by then.
        said.push_back(nearColor(pixelAt(1, 1), 0xFF00FF00) ? "shown" : "not shown");
        Application::afterPresent([&] { said.push_back("next"); });
      });
    }
  });
  for (int frame = 0; frame < 3; ++frame) drawFrame();
  // The task added from within a task waits for the second frame instead of running straight after
  // "shown", and nothing follows the third frame, so no task ran twice.
  EXPECT_EQ(said, (std::vector<std::string>{"frame", "shown", "frame", "next", "frame"}));
}

TEST_P(RenderTest, LinesAndTrianglesFill) {
  auto shape = std::make_shared<Shape>();
  auto& g = shape->graphics();
  g.lineStyle(2, 0xFFFFFF);
  g.moveTo(4, 40);
  g.lineTo(60, 40);
  // Without arguments this ends the line style, so the triangle below gets no white outline.
  g.lineStyle();
  g.beginFill(0x00FF00);
  g.drawTriangles(std::vector<double>{0, 0, 30, 0, 0, 30});
  g.endFill();
  stage().addChild(shape);
  drawFrame();
  EXPECT_TRUE(nearColor(pixelAt(30, 40), 0xFFFFFFFF));
  EXPECT_TRUE(nearColor(pixelAt(30, 43), 0xFF000000));
  EXPECT_TRUE(nearColor(pixelAt(5, 5), 0xFF00FF00));
  // Within the triangle's bounding box but beyond its slanted side, where x + y is 30.
  EXPECT_TRUE(nearColor(pixelAt(25, 25), 0xFF000000));
}

TEST_P(RenderTest, WildNumbersDrawNothingAndDoNotCrash) {
  const double nan = std::nan(""), huge = 1e30;
  auto texture = twoColours();
  // Gives each sprite a valid quad first and then lets set spoil the sprite or add bad shapes, so
  // the bad numbers meet something that would otherwise be drawn.
  auto add = [&](std::function<void(Sprite&)> set) {
    auto s = std::make_shared<Sprite>();
    s->graphics().beginBitmapFill(texture);
    s->graphics().drawQuads(std::vector<double>{0, 0, 4, 2}, {}, std::vector<double>{1, 0, 0, 1, 0, 0});
    set(*s);
    stage().addChild(s);
  };
  add([&](Sprite& s) { s.x = nan; });
  add([&](Sprite& s) { s.scaleX = huge; });
  add([&](Sprite& s) { s.rotation = huge, s.scrollRect = Rectangle{0, 0, huge, huge}; });
  add([&](Sprite& s) { s.filters = {std::make_shared<ShaderFilter>(makeQuadShader())}, s.scaleY = -huge; });
  add([&](Sprite& s) {
    s.graphics().drawQuads(std::vector<double>{0, 0, 4, 2}, {}, std::vector<double>{nan, 0, 0, 1, huge, 0});
    // Besides the coordinates, the indices are bad too: 7 and -1 where there are three vertices.
    s.graphics().drawTriangles(std::vector<double>{0, 0, huge, 0, 0, nan}, std::vector<int>{0, 1, 2, 7, -1, 2});
  });
  drawFrame();
  EXPECT_TRUE(nearColor(pixelAt(40, 40), 0xFF000000));
  BitmapData b(8, 8, true, 0);
  Matrix wild{huge, 0, 0, nan, -huge, 3};
  // The same kind of numbers through BitmapData's own draw. Nothing is read from b; the calls only
  // have to return.
  b.draw(*texture, wild);
  b.draw(*texture, Matrix{huge, 0, 0, huge, 0, 0}, nullptr, BlendMode::Normal, nullptr, true);
}

// Runs the suite once per renderer, with modeName putting GL or Software at the end of the test
// names.
INSTANTIATE_TEST_SUITE_P(Modes, RenderTest, ::testing::Values(Mode::GL, Mode::Software), modeName);

}  // namespace
}  // namespace kit::test

#include <gtest/gtest.h>

#include <random>

#include "QuadShader.h"
#include "RenderFixture.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/Graphics.h"

namespace kit::test {
namespace {

// A busy scene made from a seed: turned and scaled bitmaps, quads with
// per-vertex values, fills, blend modes, colour transforms and clipping.
void buildScene(Stage& stage, unsigned seed) {
  std::mt19937 rng(seed);
  auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

  auto texture = std::make_shared<BitmapData>(8, 8, true, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      texture->setPixel32(x, y, uint32_t(0x40 + x * 24) << 24 | uint32_t(x * 32) << 16 | uint32_t(y * 32) << 8 | 0x80);
  const BlendMode blends[] = {BlendMode::Normal, BlendMode::Add, BlendMode::Multiply, BlendMode::Screen,
                              BlendMode::Lighten};
  stage.color = 0xFF203040;
  auto clipped = std::make_shared<Sprite>();
  clipped->x = 6, clipped->y = 5;
  clipped->scrollRect = Rectangle{0, 0, 50, 52};
  stage.addChild(clipped);
  for (int i = 0; i < 12; ++i) {
    auto b = std::make_shared<Bitmap>(texture, pick(2) == 1);
    b->x = real(0, 50), b->y = real(0, 50);
    b->scaleX = real(1, 4), b->scaleY = real(1, 4);
    b->rotation = real(-60, 60);
    b->alpha = real(0.3, 1);
    b->blendMode = blends[pick(5)];
    if (pick(2)) b->colorTransform.redMultiplier = real(0, 1), b->colorTransform.blueOffset = real(-80, 80);
    (pick(2) ? clipped->addChild(b) : stage.addChild(b));
  }
  auto shader = makeQuadShader();
  shader->bitmap()->input = texture;
  shader->parameter("hasColorTransform")->value = {1};
  std::vector<double> rects, transforms;
  auto& alpha = shader->parameter("alpha")->value;
  auto& mul = shader->parameter("colorMultiplier")->value;
  auto& off = shader->parameter("colorOffset")->value;
  for (int q = 0; q < 6; ++q) {
    rects.insert(rects.end(), {0, 0, 8, 8});
    Matrix m;
    m.scale(real(1, 3), real(1, 3));
    m.rotate(real(-1, 1));
    m.translate(real(0, 50), real(0, 50));
    transforms.insert(transforms.end(), {m.a, m.b, m.c, m.d, m.tx, m.ty});
    double a = real(0.2, 1), r = real(0, 1), o = real(-100, 100);
    for (int v = 0; v < 4; ++v) {
      alpha.push_back(a);
      mul.insert(mul.end(), {r, 1, 1, 1});
      off.insert(off.end(), {0, o, 0, 0});
    }
  }
  auto canvas = std::make_shared<Sprite>();
  canvas->graphics().beginFill(0x808000, 0.5);
  canvas->graphics().drawRect(real(0, 20), real(0, 20), real(10, 40), real(10, 40));
  canvas->graphics().beginShaderFill(shader);
  canvas->graphics().drawQuads(rects, {}, transforms);
  canvas->rotation = real(-5, 5);
  stage.addChild(canvas);
}

std::vector<uint32_t> drawWith(bool software, unsigned seed, bool& skipped) {
  WindowConfig config;
  config.hidden = true;
  config.width = config.height = 64;
  config.resizable = false;
  config.forceSoftware = software;
  skipped = !Application::init(config) || (!software && Application::renderContextType() != "opengl");
  std::vector<uint32_t> frame;
  if (!skipped) {
    buildScene(Application::stage(), seed);
    Application::frame();
    frame = readPixels(0, 0, 64, 64);
  }
  Application::shutdown();
  return frame;
}

// Both renderers show the same picture: every pixel alike within a few
// levels, except for a few along edges, where GL snaps vertices to its
// sub-pixel grid and samples at its own precision.
TEST(ModesAgree, SameSceneSamePicture) {
  for (unsigned seed : {1u, 2u, 3u}) {
    bool skipped = false;
    auto gl = drawWith(false, seed, skipped);
    if (skipped) GTEST_SKIP() << "no OpenGL context here";
    auto sw = drawWith(true, seed, skipped);
    ASSERT_EQ(gl.size(), sw.size());
    int differ = 0, far = 0;
    for (size_t i = 0; i < gl.size(); ++i) {
      if (!nearColor(gl[i], sw[i], 3)) ++differ;
      if (!nearColor(gl[i], sw[i], 48)) ++far;
    }
    EXPECT_LE(differ, int(gl.size()) / 50) << "seed " << seed;
    EXPECT_LE(far, int(gl.size()) / 200) << "seed " << seed;
  }
}

}  // namespace
}  // namespace kit::test

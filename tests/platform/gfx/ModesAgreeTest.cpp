/*
 * Draws the same scenes with OpenGL and with the software compositor and compares the 64 x 64
 * frames pixel by pixel. A build function fills the stage; drawWith starts the application in one
 * mode, draws one frame, reads it back and shuts down, and drawBoth does this for each mode in
 * turn. The application and its stage are shared by the whole process, so the runs follow one
 * another and the scene is built anew for each. A build function must therefore give the same
 * scene each time it is called. One test instead compares two OpenGL frames from a single run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "QuadShader.h"
#include "RenderFixture.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ShaderFilter.h"

namespace kit::test {
namespace {

// A busy scene made from a seed: turned and scaled bitmaps, quads with
// per-vertex values, fills, blend modes, colour transforms and clipping.
void buildScene(Stage& stage, unsigned seed) {
  // Every random value comes from this one generator, so the order of the calls to real and pick
  // is part of the scene: a call added or moved changes all that is drawn after it. Both renderers
  // run in one process, so a seed gives them the same scene even if another standard library would
  // make a different one of it.
  std::mt19937 rng(seed);
  auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

  // Alpha grows with x from 64 to 232, red with x and green with y, so no two texels are alike and
  // a flipped or shifted texture shows.
  auto texture = std::make_shared<BitmapData>(8, 8, true, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      texture->setPixel32(x, y, uint32_t(0x40 + x * 24) << 24 | uint32_t(x * 32) << 16 | uint32_t(y * 32) << 8 | 0x80);
  const BlendMode blends[] = {BlendMode::Normal, BlendMode::Add, BlendMode::Multiply, BlendMode::Screen,
                              BlendMode::Lighten};
  stage.color = 0xFF203040;
  auto clipped = std::make_shared<Sprite>();
  clipped->x = 6, clipped->y = 5;
  // On the stage the clip runs from (6, 5) to (56, 57), so all four of its edges lie inside the 64
  // x 64 frame.
  clipped->scrollRect = Rectangle{0, 0, 50, 52};
  stage.addChild(clipped);
  for (int i = 0; i < 12; ++i) {
    auto b = std::make_shared<Bitmap>(texture, pick(2) == 1);
    b->x = real(0, 50), b->y = real(0, 50);
    b->scaleX = real(1, 4), b->scaleY = real(1, 4);
    b->rotation = real(-60, 60);
    b->alpha = real(0.3, 1);
    // The 5 has to match the number of entries in blends.
    b->blendMode = blends[pick(5)];
    if (pick(2)) b->colorTransform.redMultiplier = real(0, 1), b->colorTransform.blueOffset = real(-80, 80);
    (pick(2) ? clipped->addChild(b) : stage.addChild(b));
  }
  auto shader = makeQuadShader();
  shader->bitmap()->input = texture;
  shader->parameter("hasColorTransform")->value = {1};
  std::vector<double> rects, transforms;
  // References to the shader's own value lists: the pushes in the loop below fill the parameters
  // directly.
  auto& alpha = shader->parameter("alpha")->value;
  auto& mul = shader->parameter("colorMultiplier")->value;
  auto& off = shader->parameter("colorOffset")->value;
  // Each quad adds 4 numbers to rects, 6 to transforms, 4 alphas, 16 multipliers and 16 offsets.
  // The lists are matched by position, so they must grow in step.
  for (int q = 0; q < 6; ++q) {
    rects.insert(rects.end(), {0, 0, 8, 8});
    Matrix m;
    // Scaling and turning come before the move, so the quad's origin lands right at the
    // translation; moved first, the offset would be scaled and turned as well.
    m.scale(real(1, 3), real(1, 3));
    m.rotate(real(-1, 1));
    m.translate(real(0, 50), real(0, 50));
    transforms.insert(transforms.end(), {m.a, m.b, m.c, m.d, m.tx, m.ty});
    double a = real(0.2, 1), r = real(0, 1), o = real(-100, 100);
    // All four corners get the same values, which keeps the colour change even across a quad.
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

// Gives an empty frame and sets `skipped` when the application does not start, or when OpenGL was
// wanted and another renderer came up. `build` runs only after init, as it needs the stage, and
// shutdown runs on every path so that the next call can start afresh.
std::vector<uint32_t> drawWith(bool software, const std::function<void(Stage&)>& build, bool& skipped) {
  WindowConfig config;
  config.hidden = true;
  config.width = config.height = 64;
  config.resizable = false;
  config.forceSoftware = software;
  // The context type is asked for only once init has succeeded.
  skipped = !Application::init(config) || (!software && Application::renderContextType() != "opengl");
  std::vector<uint32_t> frame;
  if (!skipped) {
    build(Application::stage());
    Application::frame();
    frame = readPixels(0, 0, 64, 64);
  }
  Application::shutdown();
  return frame;
}

// The scene drawn by GL and by the software compositor, in `gl` and `sw`;
// false when there is no GL here.
bool drawBoth(const std::function<void(Stage&)>& build, std::vector<uint32_t>& gl, std::vector<uint32_t>& sw) {
  // OpenGL goes first, so a machine without it skips before any software run. The second call's
  // `skipped` is not looked at: if the software run does not start, `sw` is empty and the callers'
  // check for equal sizes ends the test.
  bool skipped = false;
  gl = drawWith(false, build, skipped);
  if (skipped) return false;
  sw = drawWith(true, build, skipped);
  return true;
}

// Pixels of `a` and `b` further apart than `tolerance` in some channel.
int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance) {
  // Only indices found in both frames are compared, so pixels past the end of the shorter one do
  // not count; callers of drawBoth assert equal sizes first.
  int n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += !nearColor(a[i], b[i], tolerance);
  return n;
}

// Both renderers show the same picture: every pixel alike within a few
// levels, except for a few along edges, where GL snaps vertices to its
// sub-pixel grid and samples at its own precision.
TEST(ModesAgree, SameSceneSamePicture) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::vector<uint32_t> gl, sw;
    if (!drawBoth([seed](Stage& stage) { buildScene(stage, seed); }, gl, sw)) GTEST_SKIP() << "no OpenGL context here";
    ASSERT_EQ(gl.size(), sw.size());
    // Of 4096 pixels, 81 may be off by more than 3 levels but only 20 by more than 48: many faint
    // differences pass, many strong ones do not.
    EXPECT_LE(differing(gl, sw, 3), int(gl.size()) / 50) << "seed " << seed;
    EXPECT_LE(differing(gl, sw, 48), int(gl.size()) / 200) << "seed " << seed;
  }
}

// GL draws frames straight into the window until one is read back, and
// offscreen from then on: both frames of one scene are the same picture,
// clipped, filtered and top-down alike.
TEST(ModesAgree, FramesInTheWindowAndOffscreenAgree) {
  // Both frames must come from one running application, so this test sets it up itself and does
  // not use drawWith.
  WindowConfig config;
  config.hidden = true;
  config.width = config.height = 64;
  config.resizable = false;
  if (!Application::init(config) || Application::renderContextType() != "opengl") {
    // GTEST_SKIP returns from the test, so the shutdown has to come before it.
    Application::shutdown();
    GTEST_SKIP() << "no OpenGL context here";
  }
  Stage& stage = Application::stage();
  buildScene(stage, 4);
  // A filtered layer, drawn into a target of its own and back, clipped.
  auto layer = std::make_shared<Sprite>();
  layer->graphics().beginFill(0x00FF00, 1);
  layer->graphics().drawRect(0, 0, 30, 10);
  layer->x = 30, layer->y = 2;
  layer->scrollRect = Rectangle{0, 0, 20, 6};
  layer->filters = {std::make_shared<ShaderFilter>(makeQuadShader())};
  stage.addChild(layer);
  // Nothing may be read back before this frame, or both frames would be drawn offscreen and the
  // comparison would prove nothing.
  Application::frame();
  const std::vector<uint32_t> inWindow = readPixels(0, 0, 64, 64);
  Application::frame();
  const std::vector<uint32_t> kept = readPixels(0, 0, 64, 64);
  // The clipped layer: green from (30, 2) to (50, 8), nothing below it.
  EXPECT_EQ(kept[2 * 64 + 31] & 0xFFFFFF, 0x00FF00u);
  // Pixel (x, y) is at y * 64 + x. Unclipped, the rectangle would reach (60, 12), so the points
  // (31, 9) and (51, 2) would be green if the scroll rectangle were ignored.
  EXPECT_NE(kept[9 * 64 + 31] & 0xFFFFFF, 0x00FF00u);
  EXPECT_NE(kept[2 * 64 + 51] & 0xFFFFFF, 0x00FF00u);
  // One renderer drew both frames, so no tolerance is given.
  EXPECT_EQ(differing(inWindow, kept, 0), 0);
  Application::shutdown();
}

// One quad list on a black stage, made by a case from the quad shader (or
// another shader) and an 8 x 8 texture.
struct QuadCase {
  std::string name;
  // Gets empty lists and a new shader and canvas to fill in. It is called once per renderer, so it
  // must set the same values each time.
  std::function<void(Shader&, std::vector<double>& rects, std::vector<int>& indices, std::vector<double>& transforms,
                     Sprite& canvas)>
      build;
  // Makes a new shader for each run, so parameters set in one do not carry over to the next.
  std::function<std::shared_ptr<GraphicsShader>()> shader = makeQuadShader;
  // When not empty, these are drawn in place of the rectangles: quads that
  // carry their own per-vertex values.
  std::vector<gfx::Quad> own{};
};

// The GL renderer makes a quad list's vertices itself (colours in bytes while
// they fit, wide otherwise); the software compositor goes through the
// general path. Both show the same picture for every shape of list.
TEST(ModesAgree, QuadListsOfEveryShape) {
  auto texture = std::make_shared<BitmapData>(8, 8, true, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      texture->setPixel32(x, y, uint32_t(0x60 + x * 20) << 24 | uint32_t(x * 32) << 16 | uint32_t(y * 32) << 8 | 0xC0);
  auto scaled = [](double s, double tx, double ty) { return std::vector<double>{s, 0, 0, s, tx, ty}; };
  // Repeats one vertex's values: perVertex({0.5, 0.25, 1, 1}, 8) gives 32 numbers, enough for the
  // four corners of two quads.
  auto perVertex = [](std::vector<double> one, int vertices) {
    std::vector<double> all;
    for (int v = 0; v < vertices; ++v) all.insert(all.end(), one.begin(), one.end());
    return all;
  };
  auto shadeShader = [] {
    auto vertex = quadShader::vertexSource();
    vertex.insert(0, "attribute float shade;\nvarying float shadev;\n");
    // The last closing brace is taken to be the end of main, so the line becomes its final
    // statement; a function placed after main in the vertex source would break this.
    vertex.insert(vertex.rfind('}'), "\tshadev = shade;\n");
    auto fragment = quadShader::fragmentHeader() +
                    "varying float shadev;\n"
                    "void main(void) { gl_FragColor = pxe_texture2D(bitmap, kit_TextureCoordv); }\n";
    auto s = std::make_shared<GraphicsShader>(vertex, fragment);
    s->parameter("hasTransform")->value = {1};
    return s;
  };
  // A quarter turn at four times the size: (x, y) goes to (50 - 4y, 8 + 4x), so an 8 x 8 quad
  // covers x 18 to 50 and y 8 to 40.
  const Matrix turned{0, 4, -4, 0, 50, 8};
  const QuadCase cases[] = {
      {"tint and alpha in bytes",
       [&](Shader& sh, auto& rects, auto&, auto& transforms, Sprite&) {
         sh.parameter("hasColorTransform")->value = {1};
         sh.parameter("alpha")->value = perVertex({0.7}, 8);
         sh.parameter("colorMultiplier")->value = perVertex({0.5, 0.25, 1, 1}, 8);
         sh.parameter("colorOffset")->value = perVertex({0, 0, 0, 0}, 8);
         rects = {0, 0, 8, 8, 2, 2, 4, 4};
         transforms = scaled(3, 4, 4);
         auto t = scaled(4, 30, 20);
         transforms.insert(transforms.end(), t.begin(), t.end());
       }},
      {"offsets and multipliers above 1 go wide",
       [&](Shader& sh, auto& rects, auto&, auto& transforms, Sprite&) {
         sh.parameter("hasColorTransform")->value = {1};
         sh.parameter("colorMultiplier")->value = perVertex({1.5, 0.5, 2, 1}, 4);
         sh.parameter("colorOffset")->value = perVertex({-40, 30, 0, 20}, 4);
         rects = {0, 0, 8, 8};
         transforms = scaled(5, 6, 10);
       }},
      {"colours off leave stale colour values unread",
       [&](Shader& sh, auto& rects, auto&, auto& transforms, Sprite&) {
         sh.parameter("hasColorTransform")->value = {0};
         sh.parameter("alpha")->value = {0.5};  // one vertex's worth: every vertex
         // Values for three of the four vertices, some outside 0 to 1: reading them would show in
         // the picture.
         sh.parameter("colorMultiplier")->value = perVertex({3, -1, 0, 1}, 3);
         sh.parameter("colorOffset")->value = perVertex({255, 0, 0, 0}, 3);
         rects = {0, 0, 8, 8};
         transforms = scaled(6, 8, 8);
       }},
      {"rectangles by index, bad indices skipped, values of the quads drawn",
       [&](Shader& sh, auto& rects, auto& indices, auto& transforms, Sprite&) {
         sh.parameter("hasColorTransform")->value = {1};
         sh.parameter("alpha")->value = {1, 1, 1, 1, 0.4, 0.4, 0.4, 0.4, 0.8, 0.8, 0.8, 0.8};
         sh.parameter("colorMultiplier")->value = perVertex({1, 0.2, 0.6, 1}, 12);
         rects = {0, 0, 4, 4, 4, 4, 4, 4};
         // There are two rectangles, so index 7 names none and two quads are drawn. The lists
         // still hold three transforms and three groups of alphas, 1, 0.4 and 0.8, so renderers
         // that count the skipped entry differently would pick different values.
         indices = {1, 7, 0};
         transforms = {6, 0, 0, 6, 2, 2, 6, 0, 0, 6, 20, 2, 0, 6, -6, 0, 50, 30};
       }},
      {"translations only, short value lists read ones",
       [&](Shader& sh, auto& rects, auto&, auto& transforms, Sprite&) {
         // Five alphas for eight vertices: the last three read 1. A list of just one value is
         // different and holds for every vertex.
         sh.parameter("alpha")->value = {0.3, 0.3, 0.3, 0.3, 0.9};
         rects = {0, 0, 8, 8, 0, 0, 8, 8};
         // Two numbers per quad are read as a plain move, here to (10, 12) and (40, 44).
         transforms = {10, 12, 40, 44};
       }},
      {"no transforms, in a turned, scaled, faded and tinted object",
       [&](Shader&, auto& rects, auto&, auto& transforms, Sprite& canvas) {
         rects = {0, 0, 8, 8};
         transforms.clear();
         canvas.x = 30, canvas.y = 6;
         canvas.rotation = 30;
         canvas.scaleX = 4, canvas.scaleY = 3;
         canvas.alpha = 0.8;
         canvas.colorTransform.greenMultiplier = 0.3;
         canvas.colorTransform.blueOffset = -60;
       }},
      {"the standard shader, with the object's colour transform",
       [&](Shader&, auto& rects, auto&, auto& transforms, Sprite& canvas) {
         rects = {0, 0, 8, 8};
         transforms = scaled(5, 10, 10);
         canvas.alpha = 0.6;
         canvas.colorTransform.redMultiplier = 0.5;
         canvas.colorTransform.greenOffset = 50;
       },
       [] { return std::make_shared<GraphicsShader>(); }},
      {"a shader with a value of its own per vertex",
       [&](Shader& sh, auto& rects, auto&, auto& transforms, Sprite&) {
         sh.parameter("shade")->value = {0.2, 0.4, 0.6, 0.8};
         rects = {0, 0, 8, 8};
         transforms = scaled(6, 12, 12);
       },
       shadeShader},
      {"quads with their own values in bytes, the fill's left unread",
       [&](Shader& sh, auto&, auto&, auto&, Sprite&) {
         sh.parameter("hasColorTransform")->value = {1};
         // An alpha of 0 would make the quads vanish if it were read in place of their own 0.7 and
         // 0.4.
         sh.parameter("alpha")->value = {0};
         sh.parameter("colorMultiplier")->value = {0, 0, 0, 1};
       },
       makeQuadShader,
       {{{0, 0, 8, 8}, Matrix{3, 0, 0, 3, 4, 4}, 0.7f, {0.5f, 0.25f, 1}, {0, 0, 0, 0}},
        {{2, 2, 4, 4}, turned, 0.4f, {1, 0.6f, 0.2f}, {0, 0, 0, 0}}}},
      {"quads with their own values beyond bytes go wide",
       [&](Shader& sh, auto&, auto&, auto&, Sprite&) { sh.parameter("hasColorTransform")->value = {1}; },
       makeQuadShader,
       {{{0, 0, 8, 8}, Matrix{5, 0, 0, 5, 6, 10}, 1, {1.5f, 0.5f, 2}, {-40, 30, 0, 20}},
        {{0, 0, 8, 8}, turned, 0.9f, {1, 1, 1}, {0, 0, 0, 0}}}},
      {"quads with their own values and a shader value per vertex",
       [&](Shader& sh, auto&, auto&, auto&, Sprite&) {
         sh.parameter("hasColorTransform")->value = {1};
         // Eight values, four for each of the two quads: shade comes from the shader's list while
         // alpha and colours come from the quads.
         sh.parameter("shade")->value = {0.2, 0.4, 0.6, 0.8, 1, 1, 0.5, 0.5};
       },
       shadeShader,
       {{{0, 0, 8, 8}, Matrix{6, 0, 0, 6, 2, 2}, 0.8f, {0.3f, 1, 1}, {0, 0, 0, 0}},
        {{4, 0, 4, 8}, turned, 1, {1, 1, 1}, {0, 0, 50, 0}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto build = [&](Stage& stage) {
      auto shader = c.shader();
      shader->bitmap()->input = texture;
      std::vector<double> rects, transforms;
      std::vector<int> indices;
      auto canvas = std::make_shared<Sprite>();
      // Has to run before the drawing calls below, which use the parameters and lists it fills in.
      c.build(*shader, rects, indices, transforms, *canvas);
      canvas->graphics().beginShaderFill(shader);
      if (c.own.empty())
        canvas->graphics().drawQuads(rects, indices, transforms);
      else
        canvas->graphics().drawQuads(c.own);
      stage.color = 0xFF102030;
      stage.addChild(canvas);
    };
    std::vector<uint32_t> gl, sw;
    if (!drawBoth(build, gl, sw)) GTEST_SKIP() << "no OpenGL context here";
    ASSERT_EQ(gl.size(), sw.size());
    // Two blank frames would agree too, so more than 30 pixels must differ from the stage colour.
    EXPECT_GT(std::count_if(sw.begin(), sw.end(), [](uint32_t c) { return c != 0xFF102030; }), 30);
    EXPECT_LE(differing(gl, sw, 3), 24);  // edge pixels, where GL snaps vertices to its own grid
  }
}

}  // namespace
}  // namespace kit::test

/*
 * Exercises shaders on two levels. The plain tests parse GLSL text and inspect the parameters and
 * sampler inputs found there, without drawing; the TEST_P ones put display objects on stage(),
 * call drawFrame() and then look at pixels, log lines or counts of GL objects. GLOnly tests run in
 * Mode::GL and SoftwareOnly in Mode::Software, as instantiated at the end. The texture and program
 * counts come from static functions of GLBackend, so each test compares them with a value it took
 * beforehand rather than with zero.
 */
#include <gtest/gtest.h>

#include <thread>

#include "QuadShader.h"
#include "RenderFixture.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/GLBackend.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ShaderFilter.h"

namespace kit::test {
namespace {

TEST(Shader, FindsParametersAndInputsInTheDeclarations) {
  auto s = makeQuadShader();
  struct Expect {
    const char* name;
    const char* type;
    bool perVertex;
    int components;
  };
  const Expect expected[] = {
      {"alpha", "float", true, 1},
      {"colorMultiplier", "vec4", true, 4},
      {"colorOffset", "vec4", true, 4},
      {"hasColorTransform", "bool", false, 1},
      {"hasTransform", "bool", false, 1},
  };
  // Equal sizes, together with finding every distinct name below, prove that the shader has these
  // parameters and no others.
  ASSERT_EQ(s->parameters().size(), std::size(expected));
  for (auto& e : expected) {
    auto* p = s->parameter(e.name);
    ASSERT_NE(p, nullptr) << e.name;
    EXPECT_EQ(p->glslType, e.type);
    EXPECT_EQ(p->perVertex, e.perVertex) << e.name;
    EXPECT_EQ(p->components, e.components) << e.name;
  }
  // The platform's own inputs are not parameters; varyings neither.
  EXPECT_EQ(s->parameter("kit_Alpha"), nullptr);
  EXPECT_EQ(s->parameter("kit_Alphav"), nullptr);
  ASSERT_NE(s->bitmap(), nullptr);
  EXPECT_EQ(s->bitmap()->unit, 0);
  EXPECT_EQ(s->bitmap()->filter, TextureFilter::Nearest);
}

TEST(Shader, ReadsDeclarationFormsAndSkipsComments) {
  // The first text is the vertex source, where attributes count as parameters. The second uses the
  // newer syntax, in which an "in" of the fragment source is a varying and must be left out.
  Shader s("attribute highp vec2 a, b[3];\n// uniform float commented;\n/* uniform int block; */\nuniform mat4 m;",
           "#version 330 core\nin vec2 varyingIn;\nuniform sampler2D mask;\nuniform sampler2D bitmap;\n"
           "uniform int effectType;\nuniform float uTime;\n");
  EXPECT_NE(s.parameter("a"), nullptr);
  ASSERT_NE(s.parameter("b"), nullptr);
  // The array length belongs to b alone, though it shares one declaration with a.
  EXPECT_EQ(s.parameter("b")->arraySize, 3);
  // A mat4 counts as 4 x 4 = 16 components.
  EXPECT_EQ(s.parameter("m")->components, 16);
  EXPECT_EQ(s.parameter("effectType")->kind, ShaderValueKind::Int);
  EXPECT_EQ(s.parameter("commented"), nullptr);
  EXPECT_EQ(s.parameter("block"), nullptr);
  EXPECT_EQ(s.parameter("varyingIn"), nullptr);
  // The input named bitmap takes unit 0 even though mask is declared before it; mask then gets
  // unit 1.
  EXPECT_EQ(s.input("bitmap")->unit, 0);
  EXPECT_EQ(s.input("mask")->unit, 1);
}

TEST(Shader, NewSourcesKeepTheValuesOfParametersThatStay) {
  Shader s("uniform float uTime;\nuniform vec2 gone;", "void main() {}");
  // This pointer is used again after setSources(), so a parameter that stays must remain the same
  // object and not merely an equal one.
  auto* time = s.parameter("uTime");
  time->value = {2.5};
  s.setSources("uniform float uTime;\nuniform float uSpeed;", "void main() {}");
  EXPECT_EQ(s.parameter("uTime"), time);
  EXPECT_EQ(time->value, std::vector<double>{2.5});
  EXPECT_EQ(s.parameter("gone"), nullptr);
  // A newly declared parameter starts with no value at all, not with a zero.
  EXPECT_TRUE(s.parameter("uSpeed")->value.empty());
}

TEST(Shader, SnapshotCopiesValuesAndInputs) {
  auto s = makeQuadShader();
  auto bmp = std::make_shared<BitmapData>(1, 1);
  s->bitmap()->input = bmp;
  s->bitmap()->filter = TextureFilter::Linear;
  s->parameter("alpha")->value = {0.25};
  auto snap = ShaderSnapshot::capture(s);
  // Both changes come after the capture. The snapshot must still hold 0.25 and the bitmap, so a
  // recorded drawing is not altered by later edits to the live shader.
  s->parameter("alpha")->value = {1};
  s->bitmap()->input = nullptr;
  EXPECT_EQ(snap->value("alpha"), std::vector<double>{0.25});
  // The comparison is of pointers: the snapshot refers to the same BitmapData and does not
  // duplicate its pixels.
  EXPECT_EQ(snap->bitmapInput().bitmap, bmp);
  EXPECT_EQ(snap->bitmapInput().filter, TextureFilter::Linear);
}

// Adds nothing to RenderTest; a separate fixture name is what lets these tests be instantiated for
// one mode only.
class GLOnly : public RenderTest {};

TEST_P(GLOnly, BrokenProgramLogsAndDrawsNothing) {
  // The fragment source uses an undeclared identifier, so it cannot compile. The name is searched
  // for in the log below to show that the compiler's own message gets through.
  auto broken = std::make_shared<GraphicsShader>("", "void main(void) { gl_FragColor = undefinedThing; }");
  std::vector<std::string> lines;
  auto old = setLogSink([&](LogLevel level, std::string_view m) {
    if (level == LogLevel::Error) lines.emplace_back(m);
  });
  auto canvas = std::make_shared<Sprite>();
  canvas->graphics().beginShaderFill(broken);
  canvas->graphics().drawQuads(std::vector<double>{0, 0, 16, 16});
  stage().addChild(canvas);
  drawFrame();
  drawFrame();
  // The sink refers to the local vector, so it has to be put back before the ASSERT, which can
  // leave the function early.
  setLogSink(old);
  ASSERT_EQ(lines.size(), 1u);  // once, not every frame
  EXPECT_NE(lines[0].find("undefinedThing"), std::string::npos);
  // (4, 4) lies inside the 16 x 16 quad, so black here means the fill was skipped.
  EXPECT_TRUE(nearColor(pixelAt(4, 4), 0xFF000000));
}

TEST_P(GLOnly, ShaderFiltersApplyInOrder) {
  // Swaps red and blue, then halves green.
  auto swap = std::make_shared<Shader>(GraphicsShader::defaultVertexSource(),
                                       "varying vec2 kit_TextureCoordv;\nuniform sampler2D bitmap;\n"
                                       "void main(void) { gl_FragColor = texture2D(bitmap, kit_TextureCoordv).bgra; }");
  auto halve = std::make_shared<Shader>(GraphicsShader::defaultVertexSource(),
                                        "varying vec2 kit_TextureCoordv;\nuniform sampler2D bitmap;\n"
                                        "uniform float amount;\n"
                                        "void main(void) { vec4 c = texture2D(bitmap, kit_TextureCoordv);\n"
                                        "  gl_FragColor = vec4(c.r, c.g * amount, c.b, c.a); }");
  halve->parameter("amount")->value = {0.5};
  auto content = std::make_shared<Sprite>();
  content->graphics().beginFill(0xFFFF00);
  content->graphics().drawRect(8, 8, 16, 16);
  content->filters = {std::make_shared<ShaderFilter>(swap), std::make_shared<ShaderFilter>(halve)};
  stage().addChild(content);
  drawFrame();
  // Yellow is (1, 1, 0). Swapping red and blue gives (0, 1, 1), and halving green gives (0, 0.5,
  // 1), which is 0xFF0080FF.
  EXPECT_TRUE(nearColor(pixelAt(12, 12), 0xFF0080FF));
  // The rectangle spans 8 to 24 on both axes, so this point is outside it and keeps the
  // background.
  EXPECT_TRUE(nearColor(pixelAt(30, 30), 0xFF000000));
  // Values are read when the frame is drawn.
  halve->parameter("amount")->value = {0};
  // Neither the filter list nor the content was touched; the new amount alone turns green to 0 and
  // leaves pure blue.
  drawFrame();
  EXPECT_TRUE(nearColor(pixelAt(12, 12), 0xFF0000FF));
}

TEST_P(GLOnly, BitmapTexturesAreReleasedFromAnyThread) {
  const int before = GLBackend::bitmapTextureCount();
  std::vector<std::shared_ptr<BitmapData>> bitmaps;
  for (int i = 0; i < 4; ++i) {
    bitmaps.push_back(std::make_shared<BitmapData>(4, 4, true, 0xFFFFFFFF));
    auto shown = std::make_shared<Bitmap>(bitmaps.back());
    shown->x = i * 8;
    stage().addChild(shown);
  }
  drawFrame();
  // Drawing is what creates the textures, one for each of the four bitmaps.
  EXPECT_EQ(GLBackend::bitmapTextureCount(), before + 4);
  // Takes the Bitmap objects off the stage first, so that the vector decides when each BitmapData
  // dies.
  stage().removeChildren();
  bitmaps[0]->dispose();  // at once, on this thread
  bitmaps.erase(bitmaps.begin());
  // Checked without drawing another frame, because dispose() on this thread has to take effect
  // immediately.
  EXPECT_EQ(GLBackend::bitmapTextureCount(), before + 3);
  bitmaps.pop_back();  // destroyed here
  // Two bitmaps remain after the erase and the pop. They are moved, not copied, into the lambda so
  // that the last references go on the loader thread; clearing a captured vector needs the lambda
  // to be mutable.
  std::thread loader([last = std::move(bitmaps)]() mutable { last.clear(); });  // and on another thread
  loader.join();
  // The count is read only after this frame, which gives the renderer a turn on its own thread to
  // delete what was given up elsewhere.
  drawFrame();
  EXPECT_EQ(GLBackend::bitmapTextureCount(), before);
}

// A renderer put in place of the window's own (made before the old one
// goes) still deletes the textures of bitmaps that die.
TEST_P(GLOnly, AReplacedRendererLeavesTheNewOneReleasingTextures) {
  Application::setRenderer(createStageRenderer());
  // Taken after the swap, so that whatever the old renderer held does not enter the comparison.
  const int before = GLBackend::bitmapTextureCount();
  auto bitmap = std::make_shared<BitmapData>(4, 4, true, 0xFFFFFFFF);
  stage().addChild(std::make_shared<Bitmap>(bitmap));
  drawFrame();
  EXPECT_EQ(GLBackend::bitmapTextureCount(), before + 1);
  stage().removeChildren();
  bitmap.reset();
  drawFrame();
  EXPECT_EQ(GLBackend::bitmapTextureCount(), before);
}

// Every picture of the engine carries a shader of its own, nearly all of
// the same sources: they share one program, each drawn with its own values,
// and the program goes with the last of them.
TEST_P(GLOnly, ShadersOfTheSameSourcesShareOneProgramEachWithItsOwnValues) {
  drawFrame();  // the stage's own programs
  const int before = GLBackend::programCount();
  const std::string red =
      "varying vec2 kit_TextureCoordv;\nuniform sampler2D bitmap;\nuniform float amount;\n"
      "void main(void) { gl_FragColor = vec4(amount, 0.0, 0.0, texture2D(bitmap, kit_TextureCoordv).a); }";
  auto white = std::make_shared<BitmapData>(2, 2, true, 0xFFFFFFFF);
  const double amounts[] = {1.0, 0.5, 1.0, 0.0};
  for (int i = 0; i < 4; ++i) {
    auto shader = std::make_shared<GraphicsShader>("", red);
    shader->bitmap()->input = white;
    shader->parameter("amount")->value = {amounts[i]};
    auto canvas = std::make_shared<Sprite>();
    canvas->graphics().beginShaderFill(shader);
    // The matrix scales the 2 x 2 quad by 8 and moves it by i * 16. Fill 2, for example, covers x
    // from 32 to 48, and its centre is read at (40, 8).
    canvas->graphics().drawQuads(std::vector<double>{0, 0, 2, 2}, {},
                                 std::vector<double>{8, 0, 0, 8, double(i * 16), 0});
    stage().addChild(canvas);
  }
  drawFrame();
  EXPECT_EQ(GLBackend::programCount(), before + 1);
  // The amounts become the red channel: 1.0 gives FF, 0.5 gives about 80 and 0.0 gives 00. Fills 0
  // and 2 match although another value was drawn between them.
  const uint32_t expected[] = {0xFFFF0000, 0xFF800000, 0xFFFF0000, 0xFF000000};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(nearColor(pixelAt(i * 16 + 8, 8), expected[i])) << "fill " << i;
  // The local shader pointers ended with each loop pass, so dropping the canvases lets the shaders
  // go; the frame after it brings the program count back.
  stage().removeChildren();
  drawFrame();
  EXPECT_EQ(GLBackend::programCount(), before);
}

class SoftwareOnly : public RenderTest {};

// Software mode draws filtered content without running the shaders: the yellow stays, where the
// swap would have made it cyan. The rotation checks that the content is still transformed as
// usual.
TEST_P(SoftwareOnly, FiltersLeaveThePictureAsItIs) {
  auto swap = std::make_shared<GraphicsShader>(
      "", "varying vec2 kit_TextureCoordv;\nuniform sampler2D bitmap;\n"
          "void main(void) { gl_FragColor = texture2D(bitmap, kit_TextureCoordv).bgra; }");
  auto content = std::make_shared<Sprite>();
  content->graphics().beginFill(0xFFFF00);
  content->graphics().drawRect(8, 8, 16, 16);
  content->rotation = 10;
  content->filters = {std::make_shared<ShaderFilter>(swap), std::make_shared<ShaderFilter>(makeQuadShader())};
  stage().addChild(content);
  drawFrame();
  // Turned back by 10 degrees, (14, 18) falls near (16.9, 15.3), well inside the rectangle, while
  // (4, 4) stays outside.
  EXPECT_TRUE(nearColor(pixelAt(14, 18), 0xFFFFFF00));
  EXPECT_TRUE(nearColor(pixelAt(4, 4), 0xFF000000));
}

// A TEST_P suite runs only for the values listed here; modeName supplies the suffix of the test
// names.
INSTANTIATE_TEST_SUITE_P(Modes, SoftwareOnly, ::testing::Values(Mode::Software), modeName);
INSTANTIATE_TEST_SUITE_P(Modes, GLOnly, ::testing::Values(Mode::GL), modeName);

}  // namespace
}  // namespace kit::test

/*
 * Draws an outlined text in a real window and reads the pixels back, once per drawing mode, to
 * show that glyphs and border reach the screen and that alpha 0 removes them. The fixture
 * registers the default font before a test starts its scene and clears the registry after the base
 * teardown. Pixels are judged by loose colour bounds because glyph edges are blended.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gfx/FrameRenderer.h"
#include "platform/text/FontRegistry.h"
#include "pxe/DrawHarness.h"
#include "pxe/system/PxAssets.h"
#include "pxe/text/PxText.h"

namespace pxe::test {
namespace {

// Text sprites drawn into a 64 x 64 window, in both drawing modes.
struct TextDrawing : DrawTest {
  void SetUp() override {
    DrawTest::SetUp();
    // A skip inside the base SetUp ends just that function, so it has to be checked here before
    // going on.
    if (IsSkipped()) return;
    ASSERT_TRUE(kit::FontRegistry::registerFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                                PxAssets::FONT_DEFAULT));
  }
  void TearDown() override {
    DrawTest::TearDown();
    kit::FontRegistry::clear();
  }
};

// Alpha is ignored. A blend of white and red has too little green to pass as white and too much to
// pass as red.
bool isWhite(uint32_t p) { return ((p >> 16) & 0xFF) > 230 && ((p >> 8) & 0xFF) > 230 && (p & 0xFF) > 230; }
bool isRed(uint32_t p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60; }

TEST_P(TextDrawing, AnOutlinedTextShowsItsGlyphsWithTheBorderBesideThem) {
  std::shared_ptr<PxText> label;
  start([&](SceneState& s) {
    label = std::make_shared<PxText>(8, 4, 0, "H", 32);
    label->setFormat(std::nullopt, 32, 0xFFFFFFFF, std::nullopt, PxTextBorderStyle::OUTLINE, 0xFFFF0000);
    label->set_borderSize(2);
    s.add(label);
  });
  frame();
  std::vector<uint32_t> shot = kit::readPixels(0, 0, kSize, kSize);
  int white = 0, redBeside = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 3; x < kSize; ++x) {
      uint32_t p = shot[y * kSize + x];
      if (!isWhite(p)) continue;
      white++;
      // Counts left glyph edges: a white pixel whose left neighbour is not white. Looking up to
      // three pixels away steps over blended pixels between glyph and border.
      if (!isWhite(shot[y * kSize + x - 1]) &&
          (isRed(shot[y * kSize + x - 1]) || isRed(shot[y * kSize + x - 2]) || isRed(shot[y * kSize + x - 3])))
        redBeside++;
    }
  EXPECT_GT(white, 20);
  EXPECT_GT(redBeside, 5);
  EXPECT_TRUE(near(pixel(0, 0), 0xFF000000));

  // Faded to nothing, the text leaves the view black.
  label->set_alpha(0);
  frame();
  shot = kit::readPixels(0, 0, kSize, kSize);
  for (uint32_t p : shot) ASSERT_TRUE(near(p, 0xFF000000));
}

INSTANTIATE_TEST_SUITE_P(Modes, TextDrawing, ::testing::Values(DrawMode::Tile, DrawMode::Blit), drawModeName);

}  // namespace
}  // namespace pxe::test

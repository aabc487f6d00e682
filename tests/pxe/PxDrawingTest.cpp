/*
 * Renders small scenes and compares chosen pixels of a 64 x 64 view with colours worked out by
 * hand. The callback given to start() adds sprites and sets up cameras, frame() then renders, and
 * pixel() reads the result, so the calls have to come in that order. Scenes are built from
 * flat-coloured blocks, so a shift, a wrong scale or a wrong blend shows up as a wrong colour at a
 * sample point. The pixel tests run in tile mode and in blit mode against the same expected
 * values, which holds both renderers to one picture.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DrawHarness.h"
#include "platform/gfx/BitmapData.h"
#include "pxe/PxCamera.h"
#include "pxe/PxSprite.h"
#include "pxe/PxState.h"
#include "pxe/graphics/tile/PxDrawBaseItem.h"
#include "pxe/system/frontEnds/CameraFrontEnd.h"

namespace pxe::test {
namespace {

// Colours are 0xAARRGGBB and all five are opaque. kBlack is also what the tests expect where a
// scene draws nothing and sets no background.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                   kBlack = 0xFF000000;

// A sprite showing a w x h picture painted by `texel`, placed with its
// top-left corner at (x, y) and scaled about that corner.
std::shared_ptr<PxSprite> picture(int w, int h, const std::function<uint32_t(int, int)>& texel, double x, double y,
                                  double scale = 1) {
  // The bitmap starts fully transparent and has an alpha channel, so `texel` may return colours
  // with alpha 0 as well.
  auto bitmap = std::make_shared<kit::BitmapData>(w, h, true, 0);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) bitmap->setPixel32(i, j, texel(i, j));
  auto s = std::make_shared<PxSprite>(x, y);
  s->loadGraphic(bitmap);
  // With the origin in the corner, scaling grows the picture right and down from (x, y): 4 texels
  // at scale 16 from 0 cover pixels 0 to 63.
  s->origin->set(0, 0);
  s->scale->set(scale, scale);
  return s;
}

// One colour over the whole 64 x 64 view.
std::shared_ptr<PxSprite> cover(uint32_t color) {
  return picture(4, 4, [color](int, int) { return color; }, 0, 0, 16);
}

using Drawing = DrawTest;

TEST_P(Drawing, TwoColourTextureLandsOnTheExpectedPixels) {
  // Unscaled at (2, 2) the picture covers 2 to 5 on both axes and turns blue at column 4. At scale
  // 4 from (8, 20) it covers columns 8 to 23 and rows 20 to 35 and turns blue at column 16. The
  // samples sit right beside these edges.
  auto twoColours = [](int i, int) { return i < 2 ? kRed : kBlue; };
  start([&](SceneState& s) {
    s.add(picture(4, 4, twoColours, 2, 2));       // unscaled: a plain copy in blit mode
    s.add(picture(4, 4, twoColours, 8, 20, 4));  // scaled: through the matrix
  });
  frame();
  EXPECT_TRUE(near(pixel(2, 2), kRed));
  EXPECT_TRUE(near(pixel(3, 5), kRed));
  EXPECT_TRUE(near(pixel(4, 2), kBlue));
  EXPECT_TRUE(near(pixel(5, 5), kBlue));
  EXPECT_TRUE(near(pixel(6, 2), kBlack));
  EXPECT_TRUE(near(pixel(1, 1), kBlack));

  EXPECT_TRUE(near(pixel(8, 20), kRed));
  EXPECT_TRUE(near(pixel(15, 35), kRed));
  EXPECT_TRUE(near(pixel(16, 20), kBlue));
  EXPECT_TRUE(near(pixel(23, 35), kBlue));
  EXPECT_TRUE(near(pixel(24, 20), kBlack));
  EXPECT_TRUE(near(pixel(8, 36), kBlack));
  EXPECT_TRUE(near(pixel(7, 19), kBlack));
}

TEST_P(Drawing, ATurnedSpriteTurnsClockwiseAboutItsOrigin) {
  start([&](SceneState& s) {
    auto turned = picture(2, 1, [](int i, int) { return i == 0 ? kRed : kBlue; }, 16, 24, 16);
    // The pivot is (16 + 1, 24 + 0.5) = (17, 24.5). The scaled bar is 32 x 16, so after the turn
    // it spans columns 9 to 25 and rows 8.5 to 40.5. Pixel (5, 24) lies inside the unturned bar,
    // which starts at column 1, so black there proves the turn.
    turned->origin->set(1, 0.5);
    turned->set_angle(90);
    s.add(turned);
  });
  frame();
  // The left (red) half ends up above the origin, the right (blue) below.
  EXPECT_TRUE(near(pixel(17, 12), kRed));
  EXPECT_TRUE(near(pixel(20, 20), kRed));
  EXPECT_TRUE(near(pixel(17, 36), kBlue));
  EXPECT_TRUE(near(pixel(5, 24), kBlack));
  EXPECT_TRUE(near(pixel(40, 24), kBlack));
}

TEST_P(Drawing, TintAndAlphaThroughTheColourTransform) {
  std::shared_ptr<PxSprite> tinted, faded;
  start([&](SceneState& s) {
    PxG::camera->bgColor = kBlue;
    tinted = picture(4, 4, [](int, int) { return kWhite; }, 0, 0, 8);
    tinted->set_color(0x80FFFF);  // red multiplier 128 / 255
    faded = picture(4, 4, [](int, int) { return kWhite; }, 32, 0, 8);
    // White at half alpha over blue keeps blue at 255 and brings red and green to about 128, hence
    // 0xFF8080FF.
    faded->set_alpha(0.5);
    s.add(tinted);
    s.add(faded);
  });
  frame();
  EXPECT_TRUE(near(pixel(10, 10), 0xFF80FFFF));
  // Premultiplied: half of white over blue.
  EXPECT_TRUE(near(pixel(40, 10), 0xFF8080FF));
  EXPECT_TRUE(near(pixel(40, 50), kBlue));
}

TEST_P(Drawing, ATransparentTexelWithOffsetsStaysTransparent) {
  start([&](SceneState&) {
    PxG::camera->bgColor = kBlue;
    auto s = picture(2, 1, [](int i, int) { return i == 0 ? 0x00000000u : kRed; }, 0, 0, 16);
    // Added to opaque red, 100 (0x64) and 50 (0x32) give 0xFFFF6432 in the right half. The left
    // half has alpha 0, and the same offsets must not make it show.
    s->colorTransform.greenOffset = 100;
    s->colorTransform.blueOffset = 50;
    PxG::state()->add(s);
    // An offset that drives alpha to 0 leaves nothing either.
    auto gone = picture(1, 1, [](int, int) { return kRed; }, 0, 32, 16);
    gone->colorTransform.alphaOffset = -255;
    PxG::state()->add(gone);
  });
  frame();
  EXPECT_TRUE(near(pixel(8, 8), kBlue));
  EXPECT_TRUE(near(pixel(24, 8), 0xFFFF6432));
  EXPECT_TRUE(near(pixel(8, 40), kBlue));
}

TEST_P(Drawing, CameraBackgroundFillsTheViewAndAFullFadeLeavesItBlack) {
  start([&](SceneState& s) {
    PxG::camera->bgColor = kGreen;
    s.add(picture(4, 4, [](int, int) { return kRed; }, 20, 20));
  });
  frame();
  for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {32, 32}})
    EXPECT_TRUE(near(pixel(x, y), kGreen)) << x << "," << y;
  EXPECT_TRUE(near(pixel(21, 21), kRed));

  PxG::camera->fade(kBlack, 0.05);
  // Eight frames have to outlast the 0.05 fade; the completed flag is checked before the pixels.
  for (int i = 0; i < 8; ++i) frame();
  EXPECT_TRUE(PxG::camera->_fxFadeCompleted);
  for (auto [x, y] : {std::pair{0, 0}, {63, 63}, {21, 21}}) EXPECT_TRUE(near(pixel(x, y), kBlack)) << x << "," << y;

  // A half-done flash lies over the picture.
  PxG::camera->fade(kBlack, 0.01, true, nullptr, true);
  frame();
  // One frame out of a duration of 100 barely weakens the flash, and the tolerance of 4 allows for
  // that small loss.
  PxG::camera->flash(kWhite, 100);
  frame();
  EXPECT_TRUE(near(pixel(0, 0), kWhite, 4));
}

TEST_P(Drawing, ZoomTwoShowsTheCentreQuarter) {
  // Sixteen 16 x 16 cells of distinct colours over the 64 x 64 world.
  auto cell = [](int i, int j) { return 0xFF000000u | uint32_t(i * 60) << 16 | uint32_t(j * 60) << 8 | 0x40; };
  start([&](SceneState& s) {
    s.add(picture(4, 4, cell, 0, 0, 16));
    // At zoom 2 the view shows world 16 to 48. Pixel 31 maps to 16 + 31 / 2 = 31.5, still in cell
    // 1, and pixel 32 maps to 32, the start of cell 2.
    PxG::camera->set_zoom(2);
  });
  frame();
  EXPECT_TRUE(near(pixel(0, 0), cell(1, 1)));
  EXPECT_TRUE(near(pixel(31, 31), cell(1, 1)));
  EXPECT_TRUE(near(pixel(32, 0), cell(2, 1)));
  EXPECT_TRUE(near(pixel(0, 32), cell(1, 2)));
  EXPECT_TRUE(near(pixel(63, 63), cell(2, 2)));
}

TEST_P(Drawing, ZoomHalfShowsTwiceTheWorldAroundTheCentre) {
  // Four 32 x 32 cells over a 128 x 128 world; at zoom 0.5 the 64-pixel view
  // shows the world from -32 to 96.
  auto cell = [](int i, int j) { return 0xFF000000u | uint32_t(i * 100) << 16 | uint32_t(j * 100) << 8 | 0x40; };
  start([&](SceneState& s) {
    PxG::camera->bgColor = kGreen;
    s.add(picture(4, 4, cell, 0, 0, 32));
    PxG::camera->set_zoom(0.5);
  });
  frame();
  // Pixel p shows world -32 + 2p: 2 gives -28, left of the picture, 17 gives 2 in cell 0, 33 gives
  // 34 in cell 1, and 49 gives 66 in cell 2.
  EXPECT_TRUE(near(pixel(2, 2), kGreen));
  EXPECT_TRUE(near(pixel(17, 17), cell(0, 0)));
  EXPECT_TRUE(near(pixel(33, 17), cell(1, 0)));
  EXPECT_TRUE(near(pixel(49, 49), cell(2, 2)));
  EXPECT_TRUE(near(pixel(62, 62), cell(2, 2)));
}

TEST_P(Drawing, ASecondCameraCompositesOverTheFirstInListOrder) {
  start([&](SceneState& s) {
    auto second = std::make_shared<PxCamera>(32, 0, 32, 64, 1);
    // A transparent background lets the first camera show through wherever the second draws
    // nothing, as at (50, 10).
    second->bgColor = 0x00000000;
    PxG::cameras->add(second, false);
    auto below = cover(kWhite);
    below->set_cameras(std::make_shared<PxCameraList>(PxCameraList{PxG::camera}));
    // Placed at the second camera's own corner, this 16 x 16 block lands on screen columns 32 to
    // 47 and rows 0 to 15.
    auto above = picture(4, 4, [](int, int) { return kGreen; }, 0, 0, 4);
    above->set_cameras(std::make_shared<PxCameraList>(PxCameraList{second}));
    s.add(above);  // drawn first, yet its camera lies above
    s.add(below);
  });
  frame();
  EXPECT_TRUE(near(pixel(10, 10), kWhite));
  EXPECT_TRUE(near(pixel(33, 1), kGreen));
  EXPECT_TRUE(near(pixel(47, 15), kGreen));
  EXPECT_TRUE(near(pixel(50, 10), kWhite));
  EXPECT_TRUE(near(pixel(40, 40), kWhite));
}

TEST_P(Drawing, ARotatedCameraClipsToItsView) {
  start([&](SceneState&) {
    PxG::camera->bgColor = kRed;
    auto turned = std::make_shared<PxCamera>(16, 16, 32, 32, 1);
    turned->bgColor = kGreen;
    // The box turns about its centre (32, 32), so its corners reach 16 * sqrt(2), about 22.6
    // pixels, straight up, down, left and right. A pixel is inside when |dx| + |dy| is below that:
    // (32, 12) gives 20, (17, 17) gives 30 and (46, 46) gives 28.
    turned->set_angle(45);
    PxG::cameras->add(turned, false);
  });
  frame();
  EXPECT_TRUE(near(pixel(32, 32), kGreen));
  EXPECT_TRUE(near(pixel(32, 12), kGreen));  // outside the unturned box, inside the turned one
  EXPECT_TRUE(near(pixel(17, 17), kRed));    // inside the unturned box, outside the turned one
  EXPECT_TRUE(near(pixel(46, 46), kRed));
  EXPECT_TRUE(near(pixel(2, 2), kRed));
}

TEST_P(Drawing, BlendModesOnAKnownPair) {
  // Destination 0x804020, source 0x4080C0, both opaque.
  struct Case {
    kit::BlendMode mode;
    uint32_t want;
  };
  // Worked per channel, multiply gives 0x20 * 0xC0 / 0xFF = 0x18 for blue, and screen gives 0x20 +
  // 0xC0 - 0x18 = 0xC8. Subtract takes the source from the destination and stops at 0, so green,
  // 0x40 - 0x80, ends as 0.
  const Case cases[] = {
      {kit::BlendMode::Normal, 0xFF4080C0},   {kit::BlendMode::Add, 0xFFC0C0E0},
      {kit::BlendMode::Multiply, 0xFF202018}, {kit::BlendMode::Screen, 0xFFA0A0C8},
      {kit::BlendMode::Subtract, 0xFF400000}, {kit::BlendMode::Darken, 0xFF404020},
      {kit::BlendMode::Lighten, 0xFF8080C0},
  };
  std::vector<std::shared_ptr<PxSprite>> sprites;
  start([&](SceneState& s) {
    PxG::camera->bgColor = 0xFF804020;
    int i = 0;
    for (const Case& c : cases) {
      // Each 8 x 8 block sits in its own 16 x 16 cell, four to a row. The loop below samples block
      // centres at +4, and (12, 12) falls in the gap, where the destination must be unchanged.
      auto sprite = picture(1, 1, [](int, int) { return 0xFF4080C0u; }, (i % 4) * 16, (i / 4) * 16, 8);
      sprite->set_blend(c.mode);
      s.add(sprite);
      ++i;
    }
  });
  frame();
  int i = 0;
  for (const Case& c : cases) {
    EXPECT_TRUE(near(pixel((i % 4) * 16 + 4, (i / 4) * 16 + 4), c.want)) << int(c.mode);
    ++i;
  }
  EXPECT_TRUE(near(pixel(12, 12), 0xFF804020));
}

TEST_P(Drawing, ASubStateBackgroundDarkensEveryCameraByHalf) {
  start([&](SceneState& s) {
    s.add(cover(kWhite));
    PxG::camera->set_zoom(2);  // the background still covers the whole view
    // Black at alpha 128 / 255 leaves 127 / 255 of the white, which is 0x7F.
    auto overlay = std::make_shared<PxSubState>(0x80000000);
    s.openSubState(overlay);
  });
  frame();
  for (auto [x, y] : {std::pair{0, 0}, {63, 63}, {32, 32}, {63, 0}})
    EXPECT_TRUE(near(pixel(x, y), 0xFF7F7F7F)) << x << "," << y;
}

TEST_P(Drawing, ManySpritesOfOneGraphicAreOneBatch) {
  if (GetParam() != DrawMode::Tile) GTEST_SKIP() << "batches exist in tile mode only";
  start([&](SceneState& s) {
    auto first = picture(1, 1, [](int, int) { return kGreen; }, 0, 0);
    s.add(first);
    for (int i = 1; i < 64; ++i) {
      auto copy = std::make_shared<PxSprite>(i, i);
      // Taking the graphic from `first` makes the sprites share it; picture() would build a new
      // bitmap each time.
      copy->loadGraphicFromSprite(*first);
      s.add(copy);
    }
  });
  frame();
  // The exact count would also catch a batch broken by a single sprite.
  EXPECT_EQ(PxDrawBaseItem::drawCalls, 1);
  for (int i = 0; i < 64; i += 9) EXPECT_TRUE(near(pixel(i, i), kGreen)) << i;
  EXPECT_TRUE(near(pixel(10, 0), kBlack));
}

// Both modes share the test bodies, so an expected colour has to hold for either renderer.
INSTANTIATE_TEST_SUITE_P(Modes, Drawing, ::testing::Values(DrawMode::Tile, DrawMode::Blit), drawModeName);

}  // namespace
}  // namespace pxe::test

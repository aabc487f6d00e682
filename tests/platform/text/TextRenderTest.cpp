/*
 * Checks the pixels that text fields draw, both straight into a bitmap and through the display
 * list. The fixture prepares a red "H" at size 20, and a helper reduces a bitmap to the bounds and
 * the counts of its solid and partly covered pixels. Tests render into a fresh bitmap, then
 * compare pixels with expected colours, with the glyph's box or with a second rendering. Small
 * tolerances allow for rounding in blending and in glyph edges.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "TextTestFonts.h"
#include "platform/display/DisplayObject.h"
#include "platform/gfx/BitmapData.h"
#include "platform/text/TextField.h"

namespace {

using kit::BitmapData;
using kit::TextField;
using kit::TextFieldAutoSize;
using kit::TextFormat;

// Colours are packed with alpha at shift 24, red at 16, green at 8 and blue at 0.
int channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

struct Ink {
  // The bounds start inverted, so the first pixel found replaces them. An empty bitmap keeps maxX
  // and maxY at -1, which would pass a plain upper-bound check; tests therefore also check the
  // counts.
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  int full = 0, partial = 0;
};

Ink inkOf(const BitmapData& b) {
  Ink ink;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      uint32_t p = b.getPixel32(x, y);
      // Fully transparent pixels are no ink, whatever their colour bits hold.
      if ((p >> 24) == 0) continue;
      ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
      ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
      ((p >> 24) == 255 ? ink.full : ink.partial)++;
    }
  return ink;
}

// The field sizes itself to its text, so its box is the "H" plus gutters and nothing is cut off
// unless a test asks for it.
class Render : public texttest::TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    field.set_autoSize(TextFieldAutoSize::LEFT);
    field.set_defaultTextFormat(TextFormat{.size = 20, .color = 0xFF0000});
    field.set_text("H");
    a = mono->advance(U'H', 20, false);
    auto m = mono->metrics(20);
    lineHeight = m.ascent + m.descent;
  }
  TextField field;
  double a = 0, lineHeight = 0;
};

TEST_F(Render, GlyphsTakeTheTextColourInsideTheirBoxAndNothingElse) {
  BitmapData target(64, 64, true, 0);
  field.renderTo(target);
  Ink ink = inkOf(target);
  ASSERT_GT(ink.full, 10);    // solid strokes
  EXPECT_GT(ink.partial, 0);  // and anti-aliased edges
  // Inside the glyph's box: after the 2-pixel gutter, one advance wide, one line high.
  EXPECT_GE(ink.minX, 2);
  EXPECT_LT(ink.maxX, 2 + a);
  EXPECT_GE(ink.minY, 2);
  EXPECT_LT(ink.maxY, 2 + lineHeight);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint32_t p = target.getPixel32(x, y);
      if ((p >> 24) == 0) {
        // Untouched pixels must be zero in the colour bits as well as in alpha.
        EXPECT_EQ(p, 0u) << x << "," << y;
        continue;
      }
      // Pixels are read with colour not multiplied by alpha, so a faint edge is still full red;
      // 254 leaves room for one step of rounding.
      EXPECT_GE(channel(p, 16), 254) << x << "," << y;  // straight red at any coverage
      EXPECT_LE(channel(p, 8) + channel(p, 0), 1) << x << "," << y;
    }
}

TEST_F(Render, TheMatrixPlacesTheGlyphs) {
  BitmapData plain(64, 64, true, 0), moved(64, 64, true, 0);
  field.renderTo(plain);
  kit::Matrix m;
  m.translate(10, 5);
  field.renderTo(moved, m);
  // The limits are 64 - 5 and 64 - 10, which keeps the shifted coordinates inside the bitmap.
  for (int y = 0; y < 59; ++y)
    for (int x = 0; x < 54; ++x) ASSERT_EQ(moved.getPixel32(x + 10, y + 5), plain.getPixel32(x, y)) << x << "," << y;

  // Scaled glyphs are rasterised at the larger size, not stretched.
  BitmapData big(128, 128, true, 0);
  kit::Matrix twice;
  twice.scale(2, 2);
  field.renderTo(big, twice);
  Ink one = inkOf(plain), two = inkOf(big);
  // Edges of a newly rasterised glyph do not land on exactly doubled pixels, hence the tolerance
  // of 2.
  EXPECT_NEAR(two.maxX - two.minX, 2 * (one.maxX - one.minX), 2);
  EXPECT_NEAR(two.maxY - two.minY, 2 * (one.maxY - one.minY), 2);
  EXPECT_NEAR(two.minX, 2 * one.minX, 2);
}

TEST_F(Render, NothingIsDrawnOutsideTheFieldOrTheClip) {
  TextField narrow;
  narrow.set_defaultTextFormat(TextFormat{.size = 20, .color = 0xFFFFFF});
  // Auto-size is off here, so the box stays 12 wide while four letters run past it.
  narrow.set_width(12);
  narrow.set_text("HHHH");
  BitmapData target(80, 40, true, 0);
  narrow.renderTo(target);
  Ink ink = inkOf(target);
  EXPECT_GT(ink.full, 0);
  EXPECT_LT(ink.maxX, 12);

  BitmapData clipped(64, 64, true, 0);
  // The clip ends halfway down the line, so the upper part of the "H" must still appear.
  kit::Rectangle clip{0, 0, 64, 2 + lineHeight / 2};
  field.renderTo(clipped, {}, nullptr, &clip);
  EXPECT_LT(inkOf(clipped).maxY, 2 + lineHeight / 2);
  EXPECT_GT(inkOf(clipped).full, 0);
}

TEST_F(Render, TheColourTransformAppliesToGlyphPixelsOnly) {
  BitmapData target(64, 64, true, 0);
  kit::ColorTransform ct;
  ct.alphaMultiplier = 0.5;
  ct.redMultiplier = 0;
  ct.greenOffset = 255;
  ct.alphaOffset = 10;
  field.renderTo(target, {}, &ct);
  int maxAlpha = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint32_t p = target.getPixel32(x, y);
      maxAlpha = std::max(maxAlpha, channel(p, 24));
      if (p >> 24) {
        // Red becomes 255 * 0 and green 0 + 255, so red text turns pure green at whatever
        // coverage.
        EXPECT_EQ(p & 0xFFFFFF, 0x00FF00u) << x << "," << y;
      }
    }
  // Solid pixels get 255 * 0.5 + 10, about 138.
  EXPECT_NEAR(maxAlpha, 128 + 10, 1);
  EXPECT_EQ(target.getPixel32(60, 60), 0u);  // the alpha offset does not fill the field
}

TEST_F(Render, GlyphsBlendOverWhatIsThere) {
  BitmapData target(64, 64, false, 0xFF0000FF);
  field.renderTo(target);
  bool sawFull = false, sawMix = false;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint32_t p = target.getPixel32(x, y);
      EXPECT_EQ(p >> 24, 255u);
      // Coverage splits the sum between the two colours: at about half, 128 red and 127 blue. A
      // sum far from 255 would mean the blend darkens or brightens edges.
      EXPECT_NEAR(channel(p, 16) + channel(p, 0), 255, 2);  // red over blue
      sawFull |= p == 0xFFFF0000;
      sawMix |= channel(p, 16) > 20 && channel(p, 0) > 20;
    }
  EXPECT_TRUE(sawFull);
  EXPECT_TRUE(sawMix);
}

TEST_F(Render, UnderlineRunsUnderTheWholeAdvance) {
  field.setTextFormat(TextFormat{.underline = true});
  field.set_text("HH");
  // set_text went back to the default format, which has no underline, so it has to be applied
  // again.
  field.setTextFormat(TextFormat{.underline = true});
  BitmapData target(80, 64, true, 0);
  field.renderTo(target);
  const auto& line = field.layout().lines()[0];
  int row = static_cast<int>(line.baseline() + mono->metrics(20).underlinePosition);
  // Runs from the left gutter across both advances, including the gaps beside and between the
  // letters.
  for (int x = 2; x < 2 + 2 * a; ++x) EXPECT_EQ(target.getPixel32(x, row), 0xFFFF0000u) << x;
  EXPECT_EQ(target.getPixel32(static_cast<int>(2 + 2 * a) + 1, row), 0u);
}

TEST_F(Render, TheDisplayBitmapIsTheFieldBoxRedrawnOnlyAfterChanges) {
  auto shown = field.displayBitmap();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width(), static_cast<int>(std::ceil(field.width())));
  EXPECT_EQ(shown->height(), static_cast<int>(std::ceil(field.height())));
  // A separate bitmap, also used below as the record of how the "H" looked.
  BitmapData direct(shown->width(), shown->height(), true, 0);
  field.renderTo(direct);
  for (int y = 0; y < direct.height(); ++y)
    for (int x = 0; x < direct.width(); ++x) ASSERT_EQ(shown->getPixel32(x, y), direct.getPixel32(x, y));

  uint64_t version = shown->version();
  EXPECT_EQ(field.displayBitmap(), shown);
  EXPECT_EQ(shown->version(), version);  // nothing changed, nothing redrawn

  field.set_text("I");
  auto again = field.displayBitmap();
  // Compared with the separate copy and not with the earlier display bitmap, which may itself have
  // been redrawn.
  EXPECT_NE(inkOf(*again).full, inkOf(direct).full);
}

TEST_F(Render, AFieldInsideASpriteIsDrawnByBitmapDraw) {
  auto holder = std::make_shared<kit::Sprite>();
  auto child = std::make_shared<TextField>();
  child->set_autoSize(TextFieldAutoSize::LEFT);
  child->set_defaultTextFormat(TextFormat{.size = 20, .color = 0xFF0000});
  child->set_text("H");
  child->x = 10;
  child->y = 5;
  holder->addChild(child);

  BitmapData plain(64, 64, true, 0), drawn(64, 64, true, 0);
  field.renderTo(plain);
  // The child's x and y place it inside the holder, so its pixels are expected 10 to the right and
  // 5 down from the plain rendering.
  drawn.draw(*holder);
  Ink ink = inkOf(drawn);
  ASSERT_GT(ink.full, 10);
  for (int y = 0; y < 59; ++y)
    for (int x = 0; x < 54; ++x) {
      uint32_t want = plain.getPixel32(x, y), got = drawn.getPixel32(x + 10, y + 5);
      ASSERT_NEAR(channel(got, 24), channel(want, 24), 1) << x << "," << y;
      // At very low alpha a colour channel loses too much precision to compare, so there alpha
      // alone is checked.
      if (channel(want, 24) > 16) {
        ASSERT_NEAR(channel(got, 16), channel(want, 16), 2) << x << "," << y;
      }
    }
}

TEST_F(Render, NumbersThatAreNoSizesDrawNothingAndHurtNothing) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  TextField odd;
  odd.set_defaultTextFormat(TextFormat{.size = nan, .color = 0xFF0000, .leading = inf, .letterSpacing = 1e300});
  odd.set_width(nan);
  odd.set_height(inf);
  odd.set_text("ab\ncd");
  // A width that is no number and an infinite height both become 0, and an empty box has no
  // display bitmap.
  EXPECT_EQ(odd.width(), 0);
  EXPECT_EQ(odd.height(), 0);
  EXPECT_EQ(odd.displayBitmap(), nullptr);

  // Unusable sizes and spacings fall back or are bounded: the first glyph shows.
  BitmapData first(32, 32, true, 0);
  odd.set_width(1e12);
  odd.set_height(1e12);
  odd.renderTo(first);
  // Spacing is added after a character, so even a huge one leaves the first glyph in view.
  EXPECT_GT(inkOf(first).full, 0);
  // The display bitmap's width is capped at 4096, however wide the field is, which bounds the
  // memory it takes.
  EXPECT_EQ(odd.displayBitmap()->width(), 4096);

  // The three matrices below share this target, so ink from one of them would fail the final
  // check.
  BitmapData target(32, 32, true, 0);
  kit::Matrix broken{nan, 0, 0, 1, 0, 0};
  field.renderTo(target, broken);
  kit::Matrix far;
  // Far beyond what an int holds, so the position must be rejected before it is turned into pixel
  // coordinates.
  far.translate(1e200, -1e200);
  field.renderTo(target, far);
  // Collapses the text to a single point, which leaves no area to draw.
  kit::Matrix flat{0, 0, 0, 0, 0, 0};
  field.renderTo(target, flat);
  EXPECT_EQ(inkOf(target).full + inkOf(target).partial, 0);
}

}  // namespace

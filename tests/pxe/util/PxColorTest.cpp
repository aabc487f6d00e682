/*
 * Checks a colour held as one packed 0xAARRGGBB number as it goes in and out through text, single
 * bytes, floats, hue values and a dynamic value. Tables of cases drive the parsing, float and hue
 * tests, and their expected results are literal numbers rather than values computed by the class.
 * Each test builds its own colours, so no order of tests is needed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "pxe/util/PxColor.h"

using pxe::PxColor;

namespace {

TEST(PxColor, ParseTable) {
  struct Case {
    std::string text;
    std::optional<uint32_t> expected;
  };
  const std::vector<Case> cases = {
      // hexadecimal: six digits are made opaque, eight keep their alpha
      {"0xFF0000", 0xFFFF0000},
      {"#80FF0000", 0x80FF0000},
      {"#ff0000", 0xFFFF0000},
      {"0Xabcdef", 0xFFABCDEF},
      {"0x00000000", 0x00000000},
      {"#00ff00", 0xFF00FF00},
      {"  #102030\t", 0xFF102030},
      // names, in any case, with white space around
      {" red ", 0xFFFF0000},
      {"Transparent", 0x00000000},
      {"CYAN", 0xFF00FFFF},
      {"brown", 0xFF8B4513},
      {"\nGray\n", 0xFF808080},
      // rejections
      {"#FFF", std::nullopt},
      {"FF0000", std::nullopt},
      {"0x1234567", std::nullopt},
      {"0x123456789", std::nullopt},
      {"", std::nullopt},
      {"#GG0000", std::nullopt},
      {"0x#FF0000", std::nullopt},
      {"grey", std::nullopt},
      {"red!", std::nullopt},
      {"#FF 0000", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    std::optional<PxColor> parsed = PxColor::fromString(c.text);
    // This has to stop the test on a mismatch, because the check below dereferences the expected
    // value, which is empty for rejected text.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (parsed) {
      EXPECT_EQ(parsed->value(), *c.expected);
    }
  }
}

TEST(PxColor, NamedColoursAndLookupOrder) {
  const auto& lookup = PxColor::colorLookup();
  ASSERT_EQ(lookup.size(), 15u);
  EXPECT_EQ(lookup.front().first, "TRANSPARENT");
  EXPECT_EQ(lookup.back().first, "CYAN");
  for (const auto& [name, color] : lookup) EXPECT_EQ(PxColor::fromString(name), color) << name;
  EXPECT_EQ(PxColor(), 0u);
  EXPECT_EQ(PxColor::WHITE, 0xFFFFFFFFu);
  uint32_t asInt = PxColor::ORANGE;
  EXPECT_EQ(asInt, 0xFFFFA500u);
}

TEST(PxColor, ComponentsAndFloatRounding) {
  PxColor c(0x80FF4020);
  EXPECT_EQ(c.alpha(), 0x80);
  EXPECT_EQ(c.red(), 0xFF);
  EXPECT_EQ(c.green(), 0x40);
  EXPECT_EQ(c.blue(), 0x20);
  EXPECT_DOUBLE_EQ(c.redFloat(), 1.0);

  c.set_green(300).set_blue(-4);
  EXPECT_EQ(c.value(), 0x80FFFF00u);  // clamped, other bytes kept
  struct Case {
    double f;
    int byte;
  };
  // A float is scaled by 255 and rounded to the nearest byte: 0.5 gives 127.5 and so 128, while
  // 0.499 gives 127.2 and so 127. Values beyond 0 to 1 are clamped and NaN becomes 0.
  const std::vector<Case> cases = {{0, 0}, {1, 255}, {0.5, 128}, {0.499, 127}, {2, 255}, {-1, 0}, {std::nan(""), 0}};
  for (const Case& k : cases) {
    PxColor d(0xFF112233);
    d.set_redFloat(k.f);
    EXPECT_EQ(d.red(), k.byte) << k.f;
    EXPECT_EQ(d.value() & 0xFF00FFFF, 0xFF002233u);
  }
}

TEST(PxColor, BuildersAndHsb) {
  EXPECT_EQ(PxColor::fromRGB(255, 128, 0), 0xFFFF8000u);
  EXPECT_EQ(PxColor::fromRGB(1, 2, 3, 4), 0x04010203u);
  EXPECT_EQ(PxColor::fromRGBFloat(1, 0.5, 0, 0.5), 0x80FF8000u);
  struct Case {
    double h, s, b;
    uint32_t expected;
  };
  // Hue is in degrees and wraps around, so -120 lands on 240 (blue) and 720 on 0 (red).
  const std::vector<Case> cases = {{0, 1, 1, 0xFFFF0000},   {120, 1, 1, 0xFF00FF00}, {240, 1, 1, 0xFF0000FF},
                                   {60, 1, 1, 0xFFFFFF00},  {-120, 1, 1, 0xFF0000FF}, {720, 1, 1, 0xFFFF0000},
                                   {0, 0, 0.5, 0xFF808080}, {300, 1, 1, 0xFFFF00FF}};
  for (const Case& c : cases) EXPECT_EQ(PxColor::fromHSB(c.h, c.s, c.b), c.expected) << c.h;
  PxColor orange = PxColor::ORANGE;
  // Green is 0xA5, or 165, between a red of 255 and a blue of 0, so the hue is 60 * 165 / 255 =
  // 38.82.
  EXPECT_NEAR(orange.hue(), 38.82, 0.01);
  EXPECT_DOUBLE_EQ(orange.saturation(), 1);
  EXPECT_DOUBLE_EQ(orange.brightness(), 1);
  EXPECT_EQ(PxColor(PxColor::GRAY).hue(), 0);
  // Halfway from 0 to 255 is 127.5, which is cut down to 0x7F here, whereas the float setters
  // round it up to 0x80.
  EXPECT_EQ(PxColor::interpolate(PxColor::BLACK, PxColor::WHITE, 0.5), 0xFF7F7F7Fu);
  EXPECT_EQ(PxColor::interpolate(PxColor::RED, PxColor::BLUE, 1), PxColor::BLUE);
  EXPECT_EQ(PxColor(0x0A0B0C0D).toHexString(), "0x0A0B0C0D");
}

TEST(PxColor, TravelsByNameAsItsIntBitPattern) {
  kit::Value v = kit::toValue(PxColor::RED);
  EXPECT_TRUE(v.isInt());
  EXPECT_EQ(kit::fromValue<PxColor>(v), PxColor::RED);
}

}  // namespace

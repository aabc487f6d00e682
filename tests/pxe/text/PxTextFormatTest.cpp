/*
 * Checks the plain values behind text formatting: alignment words and numbers in both directions,
 * formats with absent arguments, format ranges and border style numbers. No game is started, since
 * these conversions and objects work on their own. The tables include values that match nothing,
 * to pin down the fallback.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pxe/text/PxTextAlign.h"
#include "pxe/text/PxTextBorderStyle.h"
#include "pxe/text/PxTextFormat.h"

namespace pxe {
namespace {

using kit::TextFormatAlign;

// The match is case-sensitive: "right" converts, while "RIGHT", the empty word and an absent one
// fall back to LEFT.
TEST(PxTextAlignTest, WordsConvertExactlyAndEverythingElseIsLeft) {
  struct Case {
    std::optional<std::string> word;
    TextFormatAlign platform;
  };
  const Case cases[] = {
      {"center", TextFormatAlign::CENTER}, {"justify", TextFormatAlign::JUSTIFY}, {"right", TextFormatAlign::RIGHT},
      {"left", TextFormatAlign::LEFT},     {"Center", TextFormatAlign::LEFT},     {"RIGHT", TextFormatAlign::LEFT},
      {"", TextFormatAlign::LEFT},         {std::nullopt, TextFormatAlign::LEFT},
  };
  for (const Case& c : cases) EXPECT_EQ(PxTextAlign::toPlatform(c.word), c.platform) << c.word.value_or("<absent>");
  // The numbers are pinned because the way back converts plain integers. They have a gap at 1.
  EXPECT_EQ(static_cast<int>(TextFormatAlign::CENTER), 0);
  EXPECT_EQ(static_cast<int>(TextFormatAlign::JUSTIFY), 2);
  EXPECT_EQ(static_cast<int>(TextFormatAlign::LEFT), 3);
  EXPECT_EQ(static_cast<int>(TextFormatAlign::RIGHT), 4);
}

TEST(PxTextAlignTest, PlatformValuesConvertBackAndUnknownOnesAreLeft) {
  struct Case {
    std::optional<int> value;
    std::string word;
  };
  // The values 1, 5 and -1 belong to none of the four alignments the tests name and so read as
  // "left", as does an absent value.
  const Case cases[] = {{0, "center"}, {2, "justify"}, {4, "right"}, {3, "left"},
                        {1, "left"},   {5, "left"},    {-1, "left"}, {std::nullopt, "left"}};
  for (const Case& c : cases) EXPECT_EQ(PxTextAlign::fromPlatform(c.value), c.word) << c.value.value_or(-99);
  // The typed optional has to give the same answers as the integer one, including the fallback
  // when it is empty.
  EXPECT_EQ(PxTextAlign::fromPlatform(std::optional<TextFormatAlign>(TextFormatAlign::RIGHT)), "right");
  EXPECT_EQ(PxTextAlign::fromPlatform(std::optional<TextFormatAlign>()), "left");
}

TEST(PxTextFormatTest, AbsentArgumentsLeaveTheirAttributesUnset) {
  PxTextFormat plain;
  EXPECT_EQ(plain.borderColor, 0u);
  EXPECT_EQ(plain.format, kit::TextFormat{});

  // The third argument is left absent between two given ones, so italic must stay unset rather
  // than become false. Unset attributes can later leave a text's own format untouched.
  PxTextFormat styled(0xFF112233, true, std::nullopt, 0x80FFFFFF);
  EXPECT_EQ(styled.borderColor, 0x80FFFFFFu);
  EXPECT_EQ(styled.format.color, 0xFF112233u);
  EXPECT_EQ(styled.format.bold, true);
  EXPECT_FALSE(styled.format.italic.has_value());
  EXPECT_FALSE(styled.format.font.has_value());
  EXPECT_FALSE(styled.format.size.has_value());
  EXPECT_FALSE(styled.format.align.has_value());
}

TEST(PxTextFormatTest, RangesKeepTheirIndexesAsGivenAndAreReachableByName) {
  auto f = std::make_shared<PxTextFormat>(0xFF0000);
  // The start lies behind the end on purpose: the range neither swaps nor clamps them, so code
  // that applies ranges must cope with such a pair.
  auto r = std::make_shared<PxTextFormatRange>(f, 3, 2);
  EXPECT_EQ(r->range.start, 3);
  EXPECT_EQ(r->range.end, 2);
  EXPECT_EQ(r->format, f);
  EXPECT_EQ(r->getProperty("end").asInt(), 2);
  EXPECT_TRUE(r->setProperty("start", kit::Value(1)));
  EXPECT_EQ(r->range.start, 1);
  // The value travels as a signed 32-bit integer, where 0xFF000000 is -16777216; the unsigned
  // field must get the same bits back.
  EXPECT_TRUE(f->setProperty("borderColor", kit::Value(static_cast<int32_t>(0xFF000000u))));
  EXPECT_EQ(f->borderColor, 0xFF000000u);
}

// Styles can be written by name as plain integers, so renumbering them would change what such a
// write selects.
TEST(PxTextBorderStyleTest, StylesKeepTheirIndexes) {
  EXPECT_EQ(static_cast<int>(PxTextBorderStyle::NONE), 0);
  EXPECT_EQ(static_cast<int>(PxTextBorderStyle::SHADOW), 1);
  EXPECT_EQ(static_cast<int>(PxTextBorderStyle::OUTLINE), 2);
  EXPECT_EQ(static_cast<int>(PxTextBorderStyle::OUTLINE_FAST), 3);
}

}  // namespace
}  // namespace pxe

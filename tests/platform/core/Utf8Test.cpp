#include <gtest/gtest.h>

#include <string>

#include "platform/core/Utf8.h"

namespace {

struct DecodeCase {
  std::string bytes;
  std::u32string chars;
};

TEST(Utf8, DecodesAndReplacesWhatIsNotWellFormed) {
  const DecodeCase cases[] = {
      {"", U""},
      {"abc", U"abc"},
      {"h\xC3\xA9", U"h\u00E9"},
      {"\xE2\x86\x92", U"\u2192"},
      {"\xF0\x9F\x8E\xB5", U"\U0001F3B5"},
      {"a\xFF" "b", U"a\uFFFDb"},                 // a byte that starts nothing
      {"\xC3", U"\uFFFD"},                        // cut short at the end
      {"\xE2\x86" "a", U"\uFFFD\uFFFDa"},         // cut short before another character
      {"\xC0\xAF", U"\uFFFD\uFFFD"},              // overlong form of '/'
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},    // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kit::utf8Decode(c.bytes), c.chars) << c.bytes;
    EXPECT_EQ(kit::utf8Length(c.bytes), c.chars.size()) << c.bytes;
  }
}

struct OffsetCase {
  std::string bytes;
  size_t characters;
  size_t offset;
};

TEST(Utf8, OffsetsFallBetweenSequences) {
  const OffsetCase cases[] = {
      {"h\xC3\xA9llo", 0, 0},
      {"h\xC3\xA9llo", 1, 1},
      {"h\xC3\xA9llo", 2, 3},  // after the two bytes of the accent
      {"h\xC3\xA9llo", 5, 6},
      {"h\xC3\xA9llo", 9, 6},  // past the end: the whole text
      {"\xE2\x86\x92\xF0\x9F\x8E\xB5!", 1, 3},
      {"\xE2\x86\x92\xF0\x9F\x8E\xB5!", 2, 7},
      {"\xE2\x86" "a", 1, 1},  // a broken sequence counts byte by byte
      {"\xE2\x86" "a", 3, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::utf8Offset(c.bytes, c.characters), c.offset) << c.bytes << " " << c.characters;
}

TEST(Utf8, EncodingRoundTrips) {
  std::u32string all = U"a\u00E9\u2192\U0001F3B5z";
  all.push_back(0);
  EXPECT_EQ(kit::utf8Decode(kit::utf8Encode(all)), all);
  EXPECT_EQ(kit::utf8Encode(std::u32string(1, char32_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(kit::utf8Encode(std::u32string(1, char32_t(0x110000))), "\xEF\xBF\xBD");
}

}  // namespace

// Fonts from outside: a damaged or hostile one may claim glyphs of any size,
// and every text drawn with it would render and keep them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TextTestFonts.h"
#include "platform/text/Font.h"
#include "support/HeapCount.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> reproducer(const std::string& name) {
  const char* source = std::getenv("PXE_SOURCE_DIR");
  return fileBytes(fs::path(source ? source : ".") / "tests/fixtures/bad-inputs" / name);
}

// A TrueType font whose em square is `unitsPerEm`: every glyph drawn that
// many times smaller or larger than its maker meant.
std::vector<uint8_t> withEmSquare(std::vector<uint8_t> font, unsigned unitsPerEm) {
  auto u16 = [&](size_t at) { return size_t(font[at]) << 8 | font[at + 1]; };
  auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
  for (size_t table = 0; table < u16(4); ++table) {
    const size_t record = 12 + 16 * table;
    if (std::string(font.begin() + long(record), font.begin() + long(record) + 4) != "head") continue;
    const size_t at = u32(record + 8) + 18;  // the head table's unitsPerEm
    font[at] = uint8_t(unitsPerEm >> 8);
    font[at + 1] = uint8_t(unitsPerEm);
  }
  return font;
}

// Each font is read as the registry reads a file; its glyph is drawn plain
// and turned, then another glyph of it, then the first again from the cache.
TEST(BadFonts, GlyphsFarLargerThanTheirSizeAreRefusedWithOneLineAndLittleMemory) {
  const auto mono = fileBytes(texttest::kMono), sans = fileBytes(texttest::kSans);
  ASSERT_FALSE(mono.empty() || sans.empty()) << "the DejaVu fonts are missing; run scripts/setup";
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    double size;
    char32_t c, other;
    std::string said;  // the one line logged; empty when the glyph is drawn
  };
  const std::vector<Case> cases = {
      {"a glyph 32 em squares a side", reproducer("font-glyph-32-times-em.ttf"), 200, U'A', U'A',
       "font glyph U+0041 is 6400 x 6400 pixels at size 200, over 4 times its size"},
      {"an em square 32 times too small", withEmSquare(mono, 64), 20, U'M', U'g', "over 4 times its size"},
      {"an em square half its size", withEmSquare(mono, 1024), 20, U'M', U'g', ""},
      // Each side of the bound alone, just past it and just within: the em
      // dash is long and thin, the bar tall and thin (0.90 and 1.00 em of
      // Sans's 2048 units).
      {"an em dash 4.1 em squares wide", withEmSquare(sans, 450), 20, U'\u2014', U'M', "over 4 times its size"},
      {"an em dash 3.85 em squares wide", withEmSquare(sans, 480), 20, U'\u2014', U'M', ""},
      {"a bar 4.1 em squares tall", withEmSquare(sans, 500), 20, U'|', U'M', "over 4 times its size"},
      {"a bar 3.9 em squares tall", withEmSquare(sans, 530), 20, U'|', U'M', ""},
      {"the font as made", mono, 200, U'M', U'g', ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    auto old = kit::setLogSink([&](kit::LogLevel, std::string_view m) { lines.emplace_back(m); });
    auto font = kit::Font::load(c.bytes, "bad", c.name);
    ASSERT_NE(font, nullptr);
    kit::GlyphImage image;
    bool drawn = false;
    const long before = heapCount::bytes;
    {
      heapCount::Scope counting;
      drawn = font->renderGlyph(c.c, c.size, false, false, kit::Matrix(), {10.5, 20}, image);
      font->renderGlyph(c.c, c.size, true, true, kit::Matrix{0, 1, -1, 0, 0, 0}, {3, 4}, image);
      font->renderGlyph(c.other, c.size, false, false, kit::Matrix(), {0, 0}, image);
      EXPECT_EQ(font->renderGlyph(c.c, c.size, false, false, kit::Matrix(), {10.5, 20}, image), drawn);
    }
    // A glyph at the size drawn, four em squares at most, and the bookkeeping.
    EXPECT_LT(heapCount::bytes - before, long(3 * 16 * c.size * c.size) + (64 << 10));
    kit::setLogSink(old);
    EXPECT_EQ(drawn, c.said.empty());
    if (c.said.empty()) {
      EXPECT_TRUE(lines.empty()) << lines[0];
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find(c.name), std::string::npos) << lines[0];
    }
    // Everything else about the font still answers.
    EXPECT_GT(font->metrics(c.size).ascent, 0);
  }
}

// Glyphs of a large size, each kept for the next time: the cache lets go of
// them by their bytes, long before it holds thousands.
TEST(BadFonts, TheGlyphCacheStaysWithinItsBytes) {
  auto font = kit::Font::load(fileBytes(texttest::kSans), "Sans", texttest::kSans);
  ASSERT_NE(font, nullptr);
  kit::GlyphImage image;
  size_t most = 0, drawn = 0;
  for (char32_t c = U'!'; c < U'\u0250'; ++c) {
    if (!font->renderGlyph(c, 300, false, false, kit::Matrix(), {0, 0}, image)) continue;
    ++drawn;
    most = std::max(most, font->cachedGlyphBytes());
  }
  ASSERT_GT(drawn, 400u);
  EXPECT_LE(most, kit::Font::kGlyphCacheBytes);
  // Far more than that was drawn, and the cache did keep some of it.
  EXPECT_GT(most, kit::Font::kGlyphCacheBytes / 2);
}

}  // namespace

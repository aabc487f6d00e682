/*
 * Checks the layout rules of text fields: wrapping, line breaks, auto-size, alignment and formats
 * by range. The fixture measures one character and one line of a monospaced font, and the tests
 * state expected sizes as multiples of those two numbers plus the 2-pixel gutters. A typical test
 * sets the default format before the text, because new text takes that format, and then reads back
 * lines, sizes or glyph positions. Range formats come after the text, since setting text again
 * drops them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TextTestFonts.h"
#include "platform/text/TextField.h"

namespace {

using kit::TextField;
using kit::TextFieldAutoSize;
using kit::TextFormat;
using kit::TextFormatAlign;

// Fields in the monospaced default font at size 20: every character is one
// advance `a` wide and every line `lineHeight` high.
class Field : public texttest::TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    a = mono->advance(U'a', 20, false);
    auto m = mono->metrics(20);
    lineHeight = m.ascent + m.descent;
    // With a zero advance or line height, many expectations below would hold for an empty layout
    // too.
    ASSERT_GT(a, 0);
    ASSERT_GT(lineHeight, 0);
  }
  // A field whose area inside the gutters holds `chars` characters.
  void make(TextField& f, const std::string& text, double chars, bool wrap) {
    // The format has to come before set_text, because the text takes the default format when it is
    // set.
    f.set_defaultTextFormat(TextFormat{.size = 20});
    f.set_wordWrap(wrap);
    // The 4 is the two 2-pixel gutters, so 5 characters give a box of 4 + 5 * a. The height is not
    // set and keeps its initial value.
    f.set_width(4 + chars * a);
    f.set_text(text);
  }
  // Reads the text back through the public line calls. An empty text still yields one entry,
  // because such a field reports one line.
  std::vector<std::string> lines(const TextField& f) {
    std::vector<std::string> out;
    for (int i = 0; i < f.numLines(); ++i) out.push_back(f.getLineText(i));
    return out;
  }
  double a = 0, lineHeight = 0;
};

struct WrapCase {
  std::string text;
  double chars;  // room inside the gutters, in characters
  std::vector<std::string> lines;
};

TEST_F(Field, WordWrapBreaksAfterSpacesAndCutsLongWords) {
  // "hello world" needs 11 advances. With room for 10 it breaks after the space, and the space
  // stays on the first line without needing room. A word longer than the line starts on a line of
  // its own and is cut: "longwordhere" at 4 gives three pieces of four letters.
  const WrapCase cases[] = {
      {"hello world foo", 5, {"hello ", "world ", "foo"}},
      {"hello world", 11, {"hello world"}},
      {"hello world", 10, {"hello ", "world"}},
      {"hello world", 5.5, {"hello ", "world"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"ab   cd", 3, {"ab   ", "cd"}},  // the spaces hang past the edge
      {"  ab", 1, {"  ", "a", "b"}},
      {"hi longwordhere", 4, {"hi ", "long", "word", "here"}},
      {"a\nbc de", 3, {"a", "bc ", "de"}},
      {"x", 0, {"x"}},  // at least one character per line
      {"xy", 0, {"x", "y"}},
  };
  for (const auto& c : cases) {
    // A new field for each case keeps formats and sizes from leaking into the next one.
    TextField f;
    make(f, c.text, c.chars, true);
    EXPECT_EQ(lines(f), c.lines) << '"' << c.text << "\" in " << c.chars << " characters";
  }
}

TEST_F(Field, WrappedLinesMeasureWithoutTheirHangingSpaces) {
  TextField f;
  make(f, "hello world foo", 5, true);
  EXPECT_EQ(f.numLines(), 3);
  // The widest line is "hello " or "world ", and its trailing space is left out, which gives 5
  // advances, not 6.
  EXPECT_EQ(f.textWidth(), 5 * a);
  EXPECT_EQ(f.textHeight(), 3 * lineHeight);
  EXPECT_EQ(f.width(), 4 + 5 * a);  // fixed size: the field keeps its box
  EXPECT_EQ(f.height(), 100);

  // Spaces before a line break or the end of the text do count.
  make(f, "ab  \ncd  ", 20, true);
  // Both lines are two letters and two spaces, and nothing wraps in a box of 20, so the spaces are
  // measured.
  EXPECT_EQ(f.textWidth(), 4 * a);
}

TEST_F(Field, AutoSizeFitsTheBoxToTheTextWithTwoPixelGutters) {
  TextField f;
  f.set_defaultTextFormat(TextFormat{.size = 20});
  f.set_autoSize(TextFieldAutoSize::LEFT);
  f.set_width(30);  // ignored: the width follows the text
  f.set_height(7);
  f.set_text("hello world");
  EXPECT_EQ(f.numLines(), 1);
  EXPECT_EQ(f.textWidth(), 11 * a);
  EXPECT_EQ(f.textHeight(), lineHeight);
  EXPECT_EQ(f.width(), 11 * a + 4);
  EXPECT_EQ(f.height(), lineHeight + 4);

  // With word wrap the width stays and only the height follows the text.
  f.set_wordWrap(true);
  f.set_width(4 + 6 * a);
  // Six characters of room hold "hello " but not "world" as well, so the text takes two lines.
  EXPECT_EQ(f.numLines(), 2);
  EXPECT_EQ(f.width(), 4 + 6 * a);
  EXPECT_EQ(f.height(), 2 * lineHeight + 4);

  // Without auto-size and without wrap, text overflows a fixed box.
  TextField fixed;
  make(fixed, "hello world", 3, false);
  EXPECT_EQ(fixed.numLines(), 1);
  EXPECT_EQ(fixed.textWidth(), 11 * a);
  EXPECT_EQ(fixed.width(), 4 + 3 * a);
  EXPECT_EQ(fixed.height(), 100);
}

struct BreakCase {
  std::string text;
  std::vector<std::string> lines;
};

TEST_F(Field, LineBreaksAreHonouredSingleLineOrNot) {
  const BreakCase cases[] = {
      {"a\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},  // one break
      {"a\n\rb", {"a", "", "b"}},  // two breaks
      {"a\n\nb", {"a", "", "b"}},
      {"a\n", {"a", ""}},
      {"\n", {"", ""}},
      {"abc", {"abc"}},
  };
  for (const auto& c : cases) {
    // The multiline flag must make no difference to breaks in text that is set from code, so both
    // values expect the same lines.
    for (bool multiline : {false, true}) {
      TextField f;
      f.multiline = multiline;
      make(f, c.text, 50, false);
      EXPECT_EQ(lines(f), c.lines) << '"' << c.text << '"';
      // Empty lines count at full height: "a\n" has two lines and measures 2 * lineHeight.
      EXPECT_EQ(f.textHeight(), c.lines.size() * lineHeight) << '"' << c.text << '"';
    }
  }
  TextField f;
  make(f, "ab\r\ncd", 50, false);
  // Offsets count the break characters: a, b, \r and \n take 0 to 3, so the second line starts at
  // 4.
  EXPECT_EQ(f.getLineOffset(1), 4);
  EXPECT_EQ(f.getLineLength(0), 4);  // the break belongs to its line
  EXPECT_EQ(f.getLineLength(1), 2);
  // An index past the last line gives -1 and a negative one gives an empty string, so callers get
  // a value and not a failure.
  EXPECT_EQ(f.getLineOffset(2), -1);
  EXPECT_EQ(f.getLineText(-1), "");
}

TEST_F(Field, AnEmptyTextHasOneLineAndNoSize) {
  TextField f;
  f.set_autoSize(TextFieldAutoSize::LEFT);
  f.set_text("");
  EXPECT_EQ(f.numLines(), 1);
  EXPECT_EQ(f.textWidth(), 0);
  EXPECT_EQ(f.textHeight(), 0);
  // What remains is the two gutters, 2 + 2 pixels.
  EXPECT_EQ(f.width(), 4);
  EXPECT_EQ(f.height(), 4);
  EXPECT_EQ(f.length(), 0);
}

TEST_F(Field, TextIsUtf8AndCountsCharacters) {
  TextField f;
  make(f, "h\xC3\xA9llo\xE2\x86\x92", 50, false);  // "héllo→"
  // The text is 9 bytes long: é takes two and the arrow three. Length and width go by characters.
  EXPECT_EQ(f.length(), 6);
  EXPECT_EQ(f.text(), "h\xC3\xA9llo\xE2\x86\x92");
  EXPECT_EQ(f.textWidth(), 6 * a);
  // The literal is split because a hex escape takes in as many hex digits as follow; "\xFFb" would
  // be read as one escape.
  f.set_text("a\xFF" "b");  // a stray byte becomes one replacement character
  EXPECT_EQ(f.length(), 3);
  EXPECT_EQ(f.text(), "a\xEF\xBF\xBD" "b");
}

TEST_F(Field, RangeFormatsChangeOnlyWhatTheySet) {
  TextField f;
  f.set_defaultTextFormat(TextFormat{.size = 20});
  f.set_text("abcdef");
  // The end index is exclusive, so this colours characters 2 and 3.
  f.setTextFormat(TextFormat{.color = 0xFF0000}, 2, 4);

  // A field of the returned format is set when the whole range agrees on a value. A property that
  // was given neither by the default format nor by a range stays unset.
  TextFormat inside = f.getTextFormat(2, 4);
  EXPECT_EQ(inside.color, 0xFF0000u);
  EXPECT_EQ(inside.size, 20.0);
  EXPECT_FALSE(inside.font.has_value());
  EXPECT_FALSE(inside.bold.has_value());
  EXPECT_FALSE(inside.align.has_value());
  EXPECT_FALSE(inside.leading.has_value());

  TextFormat all = f.getTextFormat();  // colour differs inside the text
  EXPECT_FALSE(all.color.has_value());
  EXPECT_EQ(all.size, 20.0);
  EXPECT_FALSE(f.getTextFormat(0, 2).color.has_value());
  EXPECT_EQ(f.defaultTextFormat(), TextFormat{.size = 20});

  // A begin index alone formats one character.
  f.setTextFormat(TextFormat{.bold = true}, 4);
  EXPECT_EQ(f.getTextFormat(4, 5).bold, true);
  EXPECT_FALSE(f.getTextFormat(5, 6).bold.has_value());
  EXPECT_FALSE(f.getTextFormat(3, 4).bold.has_value());

  // An end below the begin changes nothing; indexes past the end are clamped.
  f.setTextFormat(TextFormat{.italic = true}, 3, 2);
  f.setTextFormat(TextFormat{.italic = true}, 1000);
  // Begin 1000 is clamped to the end of the text, which leaves no character to format.
  EXPECT_FALSE(f.getTextFormat(0, 6).italic.has_value());
  f.setTextFormat(TextFormat{.italic = true}, -5, 2);  // a negative begin means the whole text
  EXPECT_EQ(f.getTextFormat(0, 6).italic, true);
  // The end is clamped to 6, so just the last character loses its italics.
  f.setTextFormat(TextFormat{.italic = false}, 5, 1000);
  EXPECT_EQ(f.getTextFormat(5, 6).italic, false);
  EXPECT_EQ(f.getTextFormat(0, 5).italic, true);

  // New text takes the default format again.
  f.set_text("xyz");
  // The colour, bold and italic ranges are gone with the old text.
  EXPECT_EQ(f.getTextFormat(), TextFormat{.size = 20});
}

TEST_F(Field, ALineIsAsTallAsItsLargestCharacters) {
  TextField f;
  make(f, "ab\ncd", 50, false);
  // Enlarges the "b" alone, so the first line mixes two sizes while the second keeps the normal
  // height.
  f.setTextFormat(TextFormat{.size = 40}, 1, 2);
  auto big = mono->metrics(40);
  EXPECT_EQ(f.layout().lines()[0].ascent, big.ascent);
  EXPECT_EQ(f.textHeight(), big.ascent + big.descent + lineHeight);
  // The first line is the wider one, because its second character is measured at size 40.
  EXPECT_EQ(f.textWidth(), a + mono->advance(U'b', 40, false));
}

TEST_F(Field, AlignmentMovesEachLineInsideTheGutters) {
  struct AlignCase {
    TextFormatAlign align;
    double x;
  };
  TextField probe;
  make(probe, "abc", 0, false);
  double w = 3 * a, fieldWidth = 200;
  // If the three characters measured 36 pixels, RIGHT would start at 200 - 2 - 36 = 162 and CENTER
  // at 2 + floor(160 / 2) = 82. The rounding down keeps a centred line's offset on a whole pixel.
  const AlignCase cases[] = {
      {TextFormatAlign::LEFT, 2},
      {TextFormatAlign::RIGHT, fieldWidth - 2 - w},
      {TextFormatAlign::CENTER, 2 + std::floor((fieldWidth - 4 - w) / 2)},
      {TextFormatAlign::JUSTIFY, 2},  // a line that is not wrapped stays left
  };
  for (const auto& c : cases) {
    TextField f;
    f.set_width(fieldWidth);
    f.set_defaultTextFormat(TextFormat{.size = 20, .align = c.align});
    f.set_text("abc");
    const auto& line = f.layout().lines()[0];
    EXPECT_EQ(line.x, c.x) << static_cast<int>(c.align);
    // Glyph positions are in field coordinates and already contain the line's own x; adding it
    // again would shift the text twice.
    EXPECT_EQ(line.glyphs.front().x, c.x);
    EXPECT_EQ(line.glyphs.back().x, c.x + 2 * a);
  }
}

TEST_F(Field, AlignmentBelongsToWholeParagraphs) {
  TextField f;
  make(f, "ab\ncd", 20, false);
  f.setTextFormat(TextFormat{.align = TextFormatAlign::RIGHT}, 1, 2);
  // Formatting the "b" alone aligned the whole paragraph, from 0 to 3 with its break. The second
  // paragraph, from 3 to 5, is untouched.
  EXPECT_EQ(f.getTextFormat(0, 3).align, TextFormatAlign::RIGHT);
  EXPECT_FALSE(f.getTextFormat(3, 5).align.has_value());
  EXPECT_EQ(f.layout().lines()[0].x, f.width() - 2 - 2 * a);
  EXPECT_EQ(f.layout().lines()[1].x, 2);
}

TEST_F(Field, JustifiedWrappedLinesReachTheRightGutter) {
  TextField f;
  make(f, "aa bb cc dd", 7, true);
  f.setTextFormat(TextFormat{.align = TextFormatAlign::JUSTIFY});
  ASSERT_EQ(lines(f), (std::vector<std::string>{"aa bb ", "cc dd"}));
  const auto& first = f.layout().lines()[0];
  // "aa bb" fills 5 of 7 advances, so the 2 left over go into the line before its last word. Glyph
  // 4 is the last "b", as the space counts as a glyph.
  EXPECT_EQ(first.glyphs[4].x + a, f.width() - 2);  // the last "b" ends at the gutter
  const auto& last = f.layout().lines()[1];
  // Glyph 3 is the first "d", standing right after two letters and one normal space.
  EXPECT_EQ(last.glyphs[3].x, 2 + 3 * a);  // the paragraph's last line is not spread
}

TEST_F(Field, AutoSizeKeepsTheChosenEdgeInPlace) {
  for (auto mode : {TextFieldAutoSize::LEFT, TextFieldAutoSize::CENTER, TextFieldAutoSize::RIGHT}) {
    TextField f;
    f.x = 300;
    f.set_defaultTextFormat(TextFormat{.size = 20});
    f.set_autoSize(mode);
    f.set_text("abc");
    // The edges are taken after the first text is set, when the box already fits "abc".
    double left = f.x, centre = f.x + f.width() / 2, right = f.x + f.width();
    // The text grows by four advances. The left edge therefore stays for LEFT, moves left by 2 * a
    // for CENTER and by 4 * a for RIGHT.
    f.set_text("abcdefg");
    if (mode == TextFieldAutoSize::LEFT) {
      EXPECT_EQ(f.x, left);
    } else if (mode == TextFieldAutoSize::CENTER) {
      EXPECT_DOUBLE_EQ(f.x + f.width() / 2, centre);
    } else {
      EXPECT_DOUBLE_EQ(f.x + f.width(), right);
    }
  }
}

TEST_F(Field, LetterSpacingAndBoldWidenEveryCharacter) {
  TextField f;
  f.set_autoSize(TextFieldAutoSize::LEFT);
  f.set_defaultTextFormat(TextFormat{.size = 20, .letterSpacing = 3});
  f.set_text("abc");
  // The spacing is added after the last character too, so three characters get three spacings, not
  // two.
  EXPECT_EQ(f.textWidth(), 3 * (a + 3));
  // Spacing goes back to 0 here, so extra width can come from bold alone.
  f.setTextFormat(TextFormat{.bold = true, .letterSpacing = 0});
  EXPECT_GT(f.textWidth(), 3 * a);
}

TEST_F(Field, PropertiesAreReachableByName) {
  TextField f;
  f.set_defaultTextFormat(TextFormat{.size = 20});
  EXPECT_TRUE(f.setProperty("text", kit::Value(std::string("abc"))));
  EXPECT_TRUE(f.setProperty("autoSize", kit::Value(1)));  // LEFT
  EXPECT_EQ(f.autoSize(), TextFieldAutoSize::LEFT);
  EXPECT_EQ(f.getProperty("length").asInt(), 3);
  EXPECT_EQ(f.getProperty("numLines").asInt(), 1);
  // The width follows the text because autoSize was set by its number just above.
  EXPECT_DOUBLE_EQ(f.getProperty("width").asFloat(), 3 * a + 4);
  EXPECT_EQ(f.getProperty("text").asString(), "abc");
}

}  // namespace

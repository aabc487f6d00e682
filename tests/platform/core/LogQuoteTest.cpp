#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"

namespace {

struct QuoteCase {
  std::string text;
  size_t maxBytes;
  std::string shown;
};

TEST(LogQuote, EscapesControlCharactersAndCutsAtTheLimit) {
  const QuoteCase cases[] = {
      {"plain name", 200, "plain name"},
      {"two\nlines", 200, "two\\nlines"},
      {"a\rb\tc", 200, "a\\rb\\tc"},
      {std::string("nul\0here", 8), 200, "nul\\x00here"},
      {"\x1b[31mred", 200, "\\x1b[31mred"},
      {"del\x7f", 200, "del\\x7f"},
      // At the limit nothing is cut; one past it, the count says how long it was.
      {std::string(10, 'x'), 10, std::string(10, 'x')},
      {std::string(11, 'x'), 10, std::string(10, 'x') + "... (11 bytes)"},
      // A cut never splits a UTF-8 sequence: "é" is two bytes.
      {"ab\xC3\xA9", 3, "ab... (4 bytes)"},
      {"ab\xC3\xA9", 4, "ab\xC3\xA9"},
      {"", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::logQuote(c.text, c.maxBytes), c.shown) << c.text;
}

// Each class a terminal or a reader acts on, at both edges of its range,
// and each way a byte can fail to be UTF-8: shown escaped, and the
// characters beside them kept as they are.
TEST(LogQuote, LeavesNothingATerminalOrAReaderWouldActOn) {
  struct Row {
    const char* what;
    std::string text;
    std::string shown;
  };
  const Row rows[] = {
      // C0 controls and DEL.
      {"U+001F, the last C0 control", "a\x1f", "a\\x1f"},
      {"U+0020, the first after them", "a ", "a "},
      {"U+007E, the last before DEL", "~", "~"},
      {"U+007F, DEL", "\x7f", "\\x7f"},
      // C1 controls as UTF-8, and as raw bytes that are not UTF-8.
      {"U+0080, the first C1 control", "\xC2\x80", "\\u0080"},
      {"U+0085, next line", "a\xC2\x85" "b", "a\\u0085b"},
      {"U+009B, the terminal's command start", "\xC2\x9B" "2J", "\\u009b2J"},
      {"U+009F, the last C1 control", "\xC2\x9F", "\\u009f"},
      {"U+00A0, the first after them", "\xC2\xA0", "\xC2\xA0"},
      {"a raw 0x9B", "a\x9B" "2J", "a\\x9b2J"},
      {"a raw 0x85", "\x85", "\\x85"},
      {"raw 0x80 and 0x9F", "\x80\x9F", "\\x80\\x9f"},
      // Line and paragraph separators, embeddings and overrides.
      {"U+2027, before them", "\xE2\x80\xA7", "\xE2\x80\xA7"},
      {"U+2028, the line separator", "a\xE2\x80\xA8" "b", "a\\u2028b"},
      {"U+2029, the paragraph separator", "\xE2\x80\xA9", "\\u2029"},
      {"U+202A, the first embedding", "\xE2\x80\xAA", "\\u202a"},
      {"U+202E, the right-to-left override", "exe.\xE2\x80\xAEtxt", "exe.\\u202etxt"},
      {"U+202F, after them", "\xE2\x80\xAF", "\xE2\x80\xAF"},
      // Isolates.
      {"U+2065, before them", "\xE2\x81\xA5", "\xE2\x81\xA5"},
      {"U+2066, the first isolate", "\xE2\x81\xA6", "\\u2066"},
      {"U+2069, the last isolate", "\xE2\x81\xA9", "\\u2069"},
      {"U+206A, after them", "\xE2\x81\xAA", "\xE2\x81\xAA"},
      // Direction marks, and what stands beside them.
      {"U+061B, before the Arabic letter mark", "\xD8\x9B", "\xD8\x9B"},
      {"U+061C, the Arabic letter mark", "\xD8\x9C", "\\u061c"},
      {"U+061D, after it", "\xD8\x9D", "\xD8\x9D"},
      {"U+200D, the joiner emoji are made with", "\xE2\x80\x8D", "\xE2\x80\x8D"},
      {"U+200E, the left-to-right mark", "\xE2\x80\x8E", "\\u200e"},
      {"U+200F, the right-to-left mark", "\xE2\x80\x8F", "\\u200f"},
      {"U+2010, after them", "\xE2\x80\x90", "\xE2\x80\x90"},
      // Two-byte sequences at their edges.
      {"U+007F written in two bytes", "\xC1\xBF", "\\xc1\\xbf"},
      {"NUL written in two bytes", "\xC0\x80", "\\xc0\\x80"},
      {"U+00E9", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"U+07FF, the last of two bytes", "\xDF\xBF", "\xDF\xBF"},
      // Three-byte sequences, surrogates among them.
      {"U+07FF written in three bytes", "\xE0\x9F\xBF", "\\xe0\\x9f\\xbf"},
      {"U+0800, the first of three bytes", "\xE0\xA0\x80", "\xE0\xA0\x80"},
      {"U+D7FF, before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"U+D800, the first surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"U+DFFF, the last surrogate", "\xED\xBF\xBF", "\\xed\\xbf\\xbf"},
      {"U+E000, after them", "\xEE\x80\x80", "\xEE\x80\x80"},
      {"U+FFFD itself", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"U+FFFF, the last of three bytes", "\xEF\xBF\xBF", "\xEF\xBF\xBF"},
      // Four-byte sequences, and past the last code point.
      {"U+FFFF written in four bytes", "\xF0\x8F\xBF\xBF", "\\xf0\\x8f\\xbf\\xbf"},
      {"U+10000, the first of four bytes", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
      {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"U+110000, one past it", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"a lead byte past four bytes", "\xF8\x88\x80\x80\x80", "\\xf8\\x88\\x80\\x80\\x80"},
      {"0xFF", "\xFF", "\\xff"},
      // Sequences cut short, at the end and before another character.
      {"three bytes cut at the end", "a\xE2\x80", "a\\xe2\\x80"},
      {"three bytes cut before a letter", "\xE2\x80" "b", "\\xe2\\x80b"},
      {"four bytes cut before a whole one", "\xF0\x9F\xE2\x80\xAE", "\\xf0\\x9f\\u202e"},
  };
  for (const Row& row : rows) EXPECT_EQ(kit::logQuote(row.text), row.shown) << row.what;
}

// A cut keeps whole sequences only, escaped or not, and says how long the
// text was.
TEST(LogQuote, ACutKeepsWholeSequencesOfAnyKind) {
  const QuoteCase cases[] = {
      {"ab\xE2\x80\xAE", 5, "ab\\u202e"},
      {"ab\xE2\x80\xAE", 4, "ab... (5 bytes)"},
      {"\x80\x80\x80", 3, "\\x80\\x80\\x80"},
      {"\x80\x80\x80", 2, "\\x80\\x80... (3 bytes)"},
      {"a\xC2\x9B", 2, "a... (3 bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(kit::logQuote(c.text, c.maxBytes), c.shown) << c.text;
}

TEST(LogQuote, TheDefaultLimitHoldsALongText) {
  const std::string huge(1 << 20, 'a');
  const std::string shown = kit::logQuote(huge);
  EXPECT_EQ(shown, std::string(kit::kLogQuoteBytes, 'a') + "... (1048576 bytes)");
}

}  // namespace

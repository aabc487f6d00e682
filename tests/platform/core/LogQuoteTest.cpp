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

TEST(LogQuote, TheDefaultLimitHoldsALongText) {
  const std::string huge(1 << 20, 'a');
  const std::string shown = kit::logQuote(huge);
  EXPECT_EQ(shown, std::string(kit::kLogQuoteBytes, 'a') + "... (1048576 bytes)");
}

}  // namespace

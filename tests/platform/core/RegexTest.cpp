/*
 * Checks the regex wrapper: what a match reports, how a search resumes from an offset, and how a
 * pattern that does not compile behaves. Such a pattern logs one line and leaves an object that
 * can still be called but finds nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Regex.h"

namespace {

TEST(Regex, MatchesWithGroupsAndOptions) {
  kit::Regex r("^(0x|#)(([A-F0-9]{2}){3,4})$", "i");
  ASSERT_TRUE(r.valid());
  auto m = r.match("#ff00AA");
  ASSERT_TRUE(m.has_value());
  ASSERT_EQ(m->groups.size(), 4u);
  EXPECT_EQ(m->groups[0], "#ff00AA");
  EXPECT_EQ(m->groups[1], "#");
  EXPECT_EQ(m->groups[2], "ff00AA");
  EXPECT_EQ(m->groups[3], "AA");  // the last repetition
  EXPECT_FALSE(kit::Regex("^(0x|#)([A-F0-9]{6})$").test("#ff00aa"));  // case counts without "i"

  kit::Regex url("https?://([^/]+)");
  const std::string text = "see http://example.org/x and https://b.example/";
  auto u = url.match(text);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->position, 4u);
  EXPECT_EQ(u->length, 18u);
  EXPECT_EQ(u->groups[1], "example.org");
  // The search resumes at 4 + 18 = 22, yet the position it returns, 29, still counts from the
  // start of the text.
  auto next = url.match(text, u->position + u->length);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->position, 29u);
  EXPECT_EQ(next->groups[1], "b.example");
  // Offset 30 is past the h of the last link, so nothing is left to find.
  EXPECT_FALSE(url.match(text, next->position + 1));
  EXPECT_FALSE(url.match(text, text.size() + 5));
  EXPECT_FALSE(url.test("no link here"));

  kit::Regex optional("a(b)?(c)");
  auto o = optional.match("ac");
  ASSERT_TRUE(o);
  // A group that took no part stays as an empty string, so later groups keep their numbers.
  EXPECT_EQ(o->groups, (std::vector<std::string>{"ac", "", "c"}));

  kit::Regex lines("^x$", "m");
  EXPECT_TRUE(lines.test("a\nx\nb"));
}

TEST(Regex, ABrokenPatternIsReportedOnceAndMatchesNothing) {
  std::vector<std::string> lines;
  // The sink must be set first, because the constructor does the reporting.
  auto old = kit::setLogSink([&](kit::LogLevel, std::string_view line) { lines.emplace_back(line); });
  kit::Regex broken("(unclosed");
  kit::setLogSink(old);
  EXPECT_FALSE(broken.valid());
  EXPECT_FALSE(broken.test("(unclosed"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("(unclosed"), std::string::npos);
}

}  // namespace

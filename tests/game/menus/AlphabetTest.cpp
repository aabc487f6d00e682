#include <gtest/gtest.h>

#include "game/menus/Alphabet.h"
#include "platform/core/Log.h"
#include "game/settings/ScreenHarness.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxFrame.h"
#include "pxe/util/PxTimer.h"
#include "pxe/util/PxTimerManager.h"

namespace game::test {
namespace {

struct AlphabetTest : ::testing::Test {
  ScreenHarness h;
  void SetUp() override {
    if (!h.haveAssets) GTEST_SKIP() << "needs the generated asset tree";
  }
  // The left edge of each letter, relative to the line.
  static std::vector<double> lefts(const Alphabet& line) {
    std::vector<double> xs;
    for (const auto& letter : line.listOAlphabets) xs.push_back(letter->x() - line.x());
    return xs;
  }
};

TEST_F(AlphabetTest, LettersFollowEachOther) {
  Alphabet line(10, 20, "Gameplay", true);
  ASSERT_EQ(line.listOAlphabets.size(), 8u);
  EXPECT_EQ(line.length(), 8);
  const auto& letters = line.listOAlphabets;
  EXPECT_DOUBLE_EQ(letters[0]->x(), 10);
  for (size_t i = 1; i < letters.size(); ++i)
    EXPECT_DOUBLE_EQ(letters[i]->x(), letters[i - 1]->x() + letters[i - 1]->width()) << i;
  EXPECT_EQ(letters[0]->animation->curAnim()->name, "G");
}

TEST_F(AlphabetTest, BlanksAndDashesLeaveAGapOtherSignsNothing) {
  Alphabet joined(0, 0, "abcd", true);
  Alphabet blank(0, 0, "ab cd", true);
  Alphabet dash(0, 0, "ab-cd", true);
  Alphabet scaled(0, 0, "ab cd", true, false, false, 2, 2);
  EXPECT_DOUBLE_EQ(lefts(blank)[2], lefts(joined)[2] + 40);
  EXPECT_EQ(lefts(dash), lefts(blank));
  EXPECT_DOUBLE_EQ(lefts(scaled)[2], lefts(scaled)[1] + scaled.listOAlphabets[1]->width() + 80);
  Alphabet digits(0, 0, "Song 2!", true);
  EXPECT_EQ(digits.listOAlphabets.size(), 4u);
}

TEST_F(AlphabetTest, MenuItemsGlideToTheirSlots) {
  Alphabet selected(0, 30, "Misc", true);
  Alphabet below(0, 100, "Misc", true);
  selected.isMenuItem = below.isMenuItem = true;
  below.targetY = 1;
  for (int i = 0; i < 120; ++i) {
    selected.update(1.0 / 120);
    below.update(1.0 / 120);
  }
  EXPECT_NEAR(selected.x(), 90, 1e-6);
  EXPECT_NEAR(selected.y(), 345.6, 1e-6);
  EXPECT_NEAR(below.x(), 110, 1e-6);
  EXPECT_NEAR(below.y(), 345.6 + 156, 1e-6);
  // The first step closes 30 % of the way.
  Alphabet fresh(0, 0, "Misc", true);
  fresh.isMenuItem = true;
  fresh.update(0);
  EXPECT_NEAR(fresh.y(), 345.6 * 0.3, 1e-9);
  EXPECT_NEAR(fresh.x(), 27, 1e-9);
}

TEST_F(AlphabetTest, ReTypeReplacesTheLettersAtHome) {
  Alphabet line(5, 7, "Reset Score", true);
  line.set_x(300);
  line.reType("Confirm Score Reset");
  EXPECT_DOUBLE_EQ(line.x(), 5);
  EXPECT_DOUBLE_EQ(line.y(), 7);
  EXPECT_EQ(line.text, "Confirm Score Reset");
  EXPECT_EQ(line.listOAlphabets.size(), 17u);
  EXPECT_DOUBLE_EQ(line.listOAlphabets[0]->x(), 5);
  int present = 0;
  for (const auto& member : *line.members()) present += member != nullptr;
  EXPECT_EQ(present, 17);
}

// A line shows at most its bound of characters, a sprite each; a longer text
// (a song title, an intro line from a file) is cut there with one line in
// the log, whether the line is made with it or retyped to it.
TEST_F(AlphabetTest, ALineShowsAtMostItsBoundOfCharactersAndSaysSoOnceWhenCut) {
  std::vector<std::string> logged;
  struct Listening {
    kit::LogSink previous;
    ~Listening() { kit::setLogSink(previous); }
  } listening{kit::setLogSink([&](kit::LogLevel, std::string_view l) { logged.emplace_back(l); })};
  struct Case {
    size_t characters;
    size_t shown;
    size_t lines;
  };
  const size_t bound = Alphabet::kMaxCharacters;
  for (const Case c : {Case{bound - 1, bound - 1, 0}, Case{bound, bound, 0}, Case{bound + 1, bound, 1},
                       Case{2'000'000, bound, 1}}) {
    SCOPED_TRACE(testing::Message() << c.characters << " characters");
    const std::string text(c.characters, 'a');
    for (bool retyped : {false, true}) {
      SCOPED_TRACE(retyped ? "retyped" : "made");
      logged.clear();
      Alphabet line(0, 0, retyped ? "ab" : text, true);
      if (retyped) line.reType(text);
      EXPECT_EQ(line.listOAlphabets.size(), c.shown);
      EXPECT_EQ(line.text.size(), c.shown);
      int present = 0;
      for (const auto& member : *line.members()) present += member != nullptr;
      EXPECT_EQ(present, static_cast<int>(c.shown));
      ASSERT_EQ(logged.size(), c.lines);
      if (c.lines) {
        EXPECT_NE(logged[0].find("of " + std::to_string(c.characters) + " characters shows its first " +
                                 std::to_string(bound)),
                  std::string::npos)
            << logged[0];
      }
    }
  }
}

// The animation a letter shows: its name and the atlas name of its frame.
std::pair<std::string, std::string> shows(const AlphaCharacter& letter) {
  const auto& anim = letter.animation->curAnim();
  const auto& frame = letter.frame();
  return {anim ? anim->name : "", frame && frame->name ? *frame->name : ""};
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

TEST_F(AlphabetTest, EveryCharacterOfTheAtlasHasItsAnimation) {
  for (char c : AlphaCharacter::alphabet) {
    const std::string lower(1, c), upper(1, static_cast<char>(std::toupper(c)));
    SCOPED_TRACE(lower);
    AlphaCharacter bold, plain, capital;
    bold.createBold(lower);
    plain.createLetter(lower);
    capital.createLetter(upper);
    EXPECT_EQ(shows(bold).first, lower);
    EXPECT_TRUE(startsWith(shows(bold).second, upper + " bold")) << shows(bold).second;
    EXPECT_TRUE(startsWith(shows(plain).second, lower + " lowercase")) << shows(plain).second;
    EXPECT_TRUE(startsWith(shows(capital).second, upper + " capital")) << shows(capital).second;
    // Plain letters stand on a base line 110 below the top.
    EXPECT_DOUBLE_EQ(plain.y(), 110 - plain.height());
  }
  for (char c : AlphaCharacter::numbers) {
    AlphaCharacter digit;
    digit.createNumber(std::string(1, c));
    EXPECT_TRUE(startsWith(shows(digit).second, std::string(1, c))) << c;
  }
  struct Symbol {
    const char* c;
    const char* prefix;  // empty: the atlas has no animation for it
    double drop;
  };
  const Symbol symbols[] = {{" ", "space", 0}, {"!", "exclamation point", 0}, {"#", "#", 0}, {"$", "$", 0},
                            {"%", "%", 0},     {"'", "apostraphie", 0},       {"(", "(", 0}, {")", ")", 0},
                            {"+", "+", 0},     {"-", "-", 0},                 {".", "period", 50},
                            {"?", "question mark", 0}, {"@", "@", 0},        {"^", "^", 0}, {"_", "_", 50},
                            {",", "", 0},      {"|", "", 0},                  {"~", "", 0}, {":", "", 0}};
  for (const Symbol& s : symbols) {
    SCOPED_TRACE(s.c);
    AlphaCharacter sign(0, 10);
    sign.createSymbol(s.c);
    if (*s.prefix) {
      EXPECT_EQ(shows(sign).first, s.c);
      EXPECT_TRUE(startsWith(shows(sign).second, s.prefix)) << shows(sign).second;
    } else {
      EXPECT_EQ(sign.animation->getByName(s.c), nullptr);
    }
    EXPECT_DOUBLE_EQ(sign.y(), 10 + s.drop);
  }
}

TEST_F(AlphabetTest, PlainLettersOfLaterRowsStandSixtyLower) {
  AlphaCharacter letter;
  letter.row = 2;
  letter.createLetter("g");
  EXPECT_DOUBLE_EQ(letter.y(), 110 - letter.height() + 120);
}

class TypedAlphabetTest : public AlphabetTest {
 protected:
  // Runs the timers in frames of 10 ms, so each typing tick (0.04 to
  // 0.09 s) gets an update of its own, for as many ticks as asked.
  static void typeAll(int ticks) {
    for (int i = 0; i < ticks * 10; ++i) pxe::PxTimer::globalManager->update(0.01);
  }
};

TEST_F(TypedAlphabetTest, TypedTextPlacesDigitsSignsAndBlanksAndBreaksAtLineFeeds) {
  Alphabet line(100, 50, "Hi 2.\nok", false, true);
  EXPECT_TRUE(line.listOAlphabets.empty()) << "nothing before the first tick";
  typeAll(12);
  // H, i, the blank, 2, the period; the line feed places nothing; o, k.
  const auto& l = line.listOAlphabets;
  ASSERT_EQ(l.size(), 7u);
  const std::vector<std::string> anims{"H", "i", " ", "2", ".", "o", "k"};
  for (size_t i = 0; i < l.size(); ++i) EXPECT_EQ(l[i]->animation->curAnim()->name, anims[i]) << i;
  // Each letter follows the one before by its width and 3; a blank owes 20
  // more; plain letters are shifted 90 to the right.
  EXPECT_DOUBLE_EQ(l[0]->x(), 100 + 90);
  EXPECT_DOUBLE_EQ(l[1]->x(), l[0]->x() + l[0]->width() + 3);
  EXPECT_DOUBLE_EQ(l[2]->x(), l[1]->x() + l[1]->width() + 3 + 20);
  EXPECT_DOUBLE_EQ(l[3]->x(), l[2]->x() + l[2]->width() + 3);
  // Digits and signs stand at 55 per line, the period 50 lower still.
  EXPECT_DOUBLE_EQ(l[3]->y(), 50 + 55);
  EXPECT_DOUBLE_EQ(l[4]->y(), 50 + 55 + 50);
  // After the line feed: back to the left edge; plain letters by their row.
  EXPECT_DOUBLE_EQ(l[5]->x(), 100 + 90);
  EXPECT_EQ(l[5]->row, 1);
  EXPECT_DOUBLE_EQ(l[5]->y(), 50 + 110 - l[5]->height() + 60);
  EXPECT_DOUBLE_EQ(line.yMulti, 2);
}

TEST_F(TypedAlphabetTest, TypedBoldIsNotShiftedAndEmptyTextTypesNothing) {
  Alphabet bold(0, 0, "ab", true, true);
  Alphabet empty(0, 0, "", false, true);
  typeAll(5);
  ASSERT_EQ(bold.listOAlphabets.size(), 2u);
  EXPECT_DOUBLE_EQ(bold.listOAlphabets[0]->x(), 0);
  EXPECT_DOUBLE_EQ(bold.listOAlphabets[0]->y(), 55);
  EXPECT_TRUE(empty.listOAlphabets.empty());
}

TEST_F(TypedAlphabetTest, ALineDestroyedWhileTypingTypesNoMore) {
  for (bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "freed" : "destroyed");
    auto line = std::make_shared<Alphabet>(0, 0, "typing on", false, true);
    typeAll(2);
    const size_t typed = line->listOAlphabets.size();
    EXPECT_GT(typed, 0u);
    line->destroy();
    if (freed) line.reset();
    typeAll(12);
    if (!freed) {
      EXPECT_EQ(line->listOAlphabets.size(), typed);
    }
  }
}

}  // namespace
}  // namespace game::test

#include <gtest/gtest.h>

#include "game/menus/Alphabet.h"
#include "game/settings/ScreenHarness.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"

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

}  // namespace
}  // namespace game::test

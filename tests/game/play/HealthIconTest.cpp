/*
 * Builds health icons from character ids and checks the sheet cell each look shows, the frame
 * size, the resting height, the mirroring and the way an icon follows another sprite. The expected
 * numbers are cells of the generated sheets, so the fixture skips every test when that tree is not
 * built. The look is a frame of the icon's current animation: the tests set that frame and read
 * back the cell it stands for.
 */
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "game/play/HealthIcon.h"
#include "pxe/animation/PxAnimationController.h"

namespace game::test {
namespace {

class HealthIconTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    if (!useGeneratedTree()) GTEST_SKIP() << "the generated asset tree is not built";
  }
  // Shows the normal (0) or losing (1) look as the play screen does, and
  // answers the sheet cell shown.
  static int cellFor(HealthIcon& icon, int look) {
    // The icon stays on the look set here, and curAnim() must not be null.
    icon.animation->curAnim()->set_curFrame(look);
    return icon.animation->frameIndex();
  }
};

TEST_F(HealthIconTest, GridIconsShowTheirCellsByLook) {
  struct Case {
    const char* id;
    int normal, losing;
  };
  // Two equal numbers mean that both looks share one cell, as with "bf-pixel" on 21.
  const Case cases[] = {{"bf", 0, 1},       {"bf-dark", 0, 1},  {"bf-christmas", 0, 1},       {"bf-pixel", 21, 21},
                        {"face", 10, 11},   {"dad", 12, 13},    {"bf-old", 14, 15},           {"gf", 16, 16},
                        {"gf-dark", 16, 16}, {"parents-christmas", 17, 17}, {"monster", 19, 20},
                        {"zidiviv-edudodede", 19, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto icon = std::make_shared<HealthIcon>(c.id);
    ASSERT_TRUE(icon->animation->curAnim());
    EXPECT_EQ(icon->animation->curAnim()->name, c.id);
    EXPECT_EQ(icon->frameWidth, 150);
    EXPECT_EQ(icon->y(), 0);
    EXPECT_EQ(cellFor(*icon, 0), c.normal);
    EXPECT_EQ(cellFor(*icon, 1), c.losing);
    // The icon never changes its look by itself.
    icon->update(1.0);
    // The last cellFor call left the icon on look 1, so a full second of update must still show
    // the losing cell.
    EXPECT_EQ(icon->animation->frameIndex(), c.losing);
    // Every grid icon carries all twelve animations.
    EXPECT_EQ(icon->animation->getNameList().size(), 12u);
  }
}

TEST_F(HealthIconTest, OwnSheetsSitHigherWithTheirCellSizes) {
  struct Case {
    const char* id;
    int cellWidth, cellHeight;
  };
  for (const Case& c : {Case{"mirelok", 140, 175}, Case{"mirelokH", 140, 175}, Case{"mirelokplayer", 140, 175},
                        Case{"pallowin_mirk", 140, 175}, Case{"mevk", 150, 150}, Case{"hellmirk", 150, 150},
                        Case{"vorpexnew", 150, 150}}) {
    SCOPED_TRACE(c.id);
    auto icon = std::make_shared<HealthIcon>(c.id);
    EXPECT_EQ(icon->frameWidth, c.cellWidth);
    EXPECT_EQ(icon->frameHeight, c.cellHeight);
    EXPECT_EQ(icon->y(), -25);
    EXPECT_EQ(icon->animation->getNameList(), std::vector<std::string>{c.id});
    // A sheet of its own counts its cells from 0, so the losing look is cell 1 whatever the id.
    EXPECT_EQ(cellFor(*icon, 1), 1);
  }
}

TEST_F(HealthIconTest, PlayerIconsAreMirrored) {
  auto opponent = std::make_shared<HealthIcon>();
  auto player = std::make_shared<HealthIcon>("bf", true);
  EXPECT_EQ(opponent->animation->curAnim()->name, "bf");
  EXPECT_FALSE(opponent->animation->curAnim()->flipX);
  EXPECT_TRUE(player->animation->curAnim()->flipX);
  EXPECT_TRUE(player->antialiasing());
  EXPECT_EQ(player->scrollFactor->x(), 0);
  EXPECT_EQ(player->scrollFactor->y(), 0);
  EXPECT_TRUE(std::make_shared<HealthIcon>("hellmirk", true)->animation->curAnim()->flipX);
}

TEST_F(HealthIconTest, UnlistedIdShowsTheFirstCell) {
  auto icon = std::make_shared<HealthIcon>("nobody");
  // No animation is current here, so cellFor would dereference null; the cell is read from the
  // controller directly.
  EXPECT_FALSE(icon->animation->curAnim());
  EXPECT_EQ(icon->frameWidth, 150);
  EXPECT_EQ(icon->animation->frameIndex(), 0);
  // An empty id counts as "bf".
  EXPECT_EQ(std::make_shared<HealthIcon>("")->animation->curAnim()->name, "bf");
}

TEST_F(HealthIconTest, FollowsItsTracker) {
  auto tracker = std::make_shared<pxe::PxSprite>(100, 200);
  tracker->makeGraphic(300, 20);
  auto icon = std::make_shared<HealthIcon>("dad");
  icon->sprTracker = tracker;
  icon->update(0);
  // The icon stands 10 right of the tracker's right edge, 100 + 300 + 10 = 410, and 30 above its
  // top, 200 - 30 = 170.
  EXPECT_EQ(icon->x(), 410);
  EXPECT_EQ(icon->y(), 170);
}

}  // namespace
}  // namespace game::test

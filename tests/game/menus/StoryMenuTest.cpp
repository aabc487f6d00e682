// The story-week menu, its week titles and characters, and the warning's
// one choice.
#include "MenuFixture.h"
#include "game/menus/MenuCharacter.h"
#include "game/menus/MenuItem.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/math/PxPoint.h"
#include "pxe/text/PxText.h"

namespace game::test {
namespace {

using pxe::PxKey;

using StoryMenuTest = MenuTest;

TEST_F(StoryMenuTest, UnlockNextWeekAppendsForKnownWeeksOnly) {
  // The list is static and keeps what earlier tests left in it, so it is set to a known start.
  StoryMenuState::weekUnlocked = {true};
  StoryMenuState::unlockNextWeek(3);  // appends, whichever week finished
  EXPECT_EQ(StoryMenuState::weekUnlocked, (std::vector<bool>{true, true}));
  // The two calls add one entry between them, taking the size from 2 to 3: week 6 is the menu's
  // last, and 7 lies past it.
  StoryMenuState::unlockNextWeek(6);
  StoryMenuState::unlockNextWeek(7);
  EXPECT_EQ(StoryMenuState::weekUnlocked.size(), 3u);
  // A new screen starts again from week 0 alone.
  h.open(std::make_shared<StoryMenuState>());
  EXPECT_EQ(StoryMenuState::weekUnlocked, std::vector<bool>{true});
}

// Each step goes half of the way and drops the fraction: 75 to 100 gives 87.5, kept as 87. Going
// up it therefore stays at 99 (99.5 cut to 99), so reaching the target itself takes more than this
// function. Going down the cut helps: 100, 50, 25, 12, 6, 3, 1, 0.
TEST_F(StoryMenuTest, ShownScoreHalvesItsWayToTheTarget) {
  std::vector<int32_t> up;
  for (int32_t shown = 0, i = 0; i < 9; ++i) up.push_back(shown = StoryMenuState::lerpTowards(shown, 100));
  EXPECT_EQ(up, (std::vector<int32_t>{50, 75, 87, 93, 96, 98, 99, 99, 99}));
  int32_t down = 100;
  for (int i = 0; i < 10; ++i) down = StoryMenuState::lerpTowards(down, 0);
  EXPECT_EQ(down, 0);
}

TEST_F(StoryMenuTest, WeeksWrapTheDifficultyWrapsAndALockedWeekCannotStart) {
  auto menu = h.open(std::make_shared<StoryMenuState>());
  ASSERT_TRUE(until([&] { return current<StoryMenuState>() == menu; }));
  seconds(1.1);
  // One lock for each of weeks 1 to 6, as a new screen has week 0 alone unlocked.
  EXPECT_EQ(menu->grpLocks->length, 6);
  // Week 0's opponent is hidden.
  EXPECT_FALSE((*menu->grpWeekCharacters->members)[0]->visible());
  EXPECT_NE(menu->txtTracklist->text().find("DRELLWINTER"), std::string::npos);

  // The screen starts on difficulty 1 of 0 to 2, so the first step down gives 0 and the second
  // wraps to 2.
  menu->changeDifficulty(-1);
  EXPECT_EQ(menu->curDifficulty, 0);
  menu->changeDifficulty(-1);
  EXPECT_EQ(menu->curDifficulty, 2);
  // A newly shown difficulty starts 15 pixels above the arrow and drops to 15 below it, 30 pixels
  // in all, within the tenth of a second run next.
  EXPECT_DOUBLE_EQ(menu->sprDifficulty->y(), menu->leftArrow->y() - 15);
  seconds(0.1);
  EXPECT_DOUBLE_EQ(menu->sprDifficulty->y(), menu->leftArrow->y() + 15);
  EXPECT_DOUBLE_EQ(menu->sprDifficulty->offset->x(), 20);
  menu->changeDifficulty(1);
  EXPECT_EQ(menu->curDifficulty, 0);

  // Up from week 0 is the last week, which has no character row.
  tap(PxKey::UP);
  EXPECT_EQ(menu->curWeek, 6);
  h.update();
  for (const auto& character : *menu->grpWeekCharacters->members) EXPECT_FALSE(character->visible());
  EXPECT_EQ(menu->txtWeekTitle->text(), "REPRISE");
  EXPECT_FALSE(menu->difficultySelectors->visible());
  tap(PxKey::ENTER);
  EXPECT_FALSE(menu->selectedWeek);
  // A start comes some time after the accept, so an empty list right after Enter would prove
  // little; the wait gives a wrongly accepted week time to show up.
  seconds(1.5);
  EXPECT_TRUE(plays.empty());
  // Down from the last week is week 0 again, and down from there week 1.
  tap(PxKey::DOWN);
  EXPECT_EQ(menu->curWeek, 0);
  tap(PxKey::DOWN);
  EXPECT_EQ(menu->curWeek, 1);
}

TEST_F(StoryMenuTest, AcceptingWeekZeroOnHardStartsItsSong) {
  // As free play leaves it after a StepMania song.
  struct Restore {
    // Done in a destructor because a failed ASSERT returns from the test early; the static flag
    // would otherwise stay set for the tests that follow.
    ~Restore() { PlayState::isSM = false; }
  } restore;
  PlayState::isSM = true;
  PlayState::pathToSm = "assets/sm/smsample";
  auto menu = h.open(std::make_shared<StoryMenuState>());
  ASSERT_TRUE(until([&] { return current<StoryMenuState>() == menu; }));
  seconds(1.1);
  menu->changeDifficulty(1);
  ASSERT_EQ(menu->curDifficulty, 2);
  tap(PxKey::ENTER);
  EXPECT_TRUE(menu->selectedWeek);
  EXPECT_TRUE((*menu->grpWeekText->members)[0]->isFlashing);
  EXPECT_EQ((*menu->grpWeekCharacters->members)[1]->animation->name(), std::optional<std::string>("bfConfirm"));
  // Beats no longer restart the cheering player.
  menu->beatHit();
  EXPECT_EQ((*menu->grpWeekCharacters->members)[1]->animation->name(), std::optional<std::string>("bfConfirm"));
  // Accepting only begins the start, so the test polls until the play is recorded.
  ASSERT_TRUE(until([this] { return !plays.empty(); }, 400));
  EXPECT_EQ(plays[0].playlist, std::vector<std::string>{"Drellwinter"});
  EXPECT_TRUE(plays[0].storyMode);
  EXPECT_EQ(plays[0].week, 0);
  // The song is the playlist's "Drellwinter" in lower case.
  EXPECT_EQ(plays[0].song, "drellwinter");
  EXPECT_FALSE(PlayState::isSM) << "the week's song would take the StepMania song's folder";
}

TEST_F(StoryMenuTest, WeekTitlesGlideByTheFrameCapAndNeverDivideByZero) {
  struct Case {
    double fpsCap, fraction;
  };
  // One update covers a share of the way to the target, 360 pixels here: 61.2 at a cap of 60 and
  // 30.6 at 120. Twice the frames at half the share keep the glide about equally fast. The elapsed
  // time passed is 0, so the share comes from the cap alone.
  for (const auto& c : {Case{60, 0.17}, Case{120, 0.085}}) {
    SaveSlotData::set("fpsCap", c.fpsCap);
    MenuItem item(0, 0, 1);
    item.targetY = -1;
    item.update(0);
    EXPECT_NEAR(item.y(), 360 * c.fraction, 1e-9) << c.fpsCap;
  }
  // The result is a tenth of the frame rate that the elapsed time means: 1/120 s gives 120, so 12.
  // A frame of 0.3 s is about 3 per second, whose tenth is below one, and is held at 1; so is an
  // elapsed time of 0.
  EXPECT_EQ(MenuItem::framerateFor(1.0 / 120), 12);
  EXPECT_EQ(MenuItem::framerateFor(0.3), 1);
  EXPECT_EQ(MenuItem::framerateFor(0), 1);
  MenuItem item(0, 0, 0);
  // The smallest divisor the function gives, on slow frames: flashing still counts one for each
  // update.
  item.fakeFramerate = MenuItem::framerateFor(0.3);
  item.startFlashing();
  for (int i = 0; i < 5; ++i) item.update(0.3);
  EXPECT_EQ(item.flashingInt, 5);
}

TEST_F(StoryMenuTest, WeekCharactersDanceAndKeepTheirLookForUnknownIds) {
  MenuCharacter middle(450, 25, 0.9, true);
  const double baseWidth = middle.width();
  middle.setCharacter("gf");
  // The drawn scale is the slot's times the row's.
  EXPECT_NEAR(middle.scale->x(), 0.9 * 1.5, 0.01);
  EXPECT_FALSE(middle.flipX());
  EXPECT_DOUBLE_EQ(middle.offset->x(), 50);
  std::vector<std::string> dances;
  // Each bop changes sides, starting with the right, so the third call is back at the first pose.
  for (int i = 0; i < 3; ++i) {
    middle.bopHead();
    dances.push_back(middle.animation->name().value_or(""));
  }
  EXPECT_EQ(dances, (std::vector<std::string>{"gf-right", "gf-left", "gf-right"}));

  MenuCharacter side(0, 100, 0.5, true);
  side.setCharacter("dad");
  EXPECT_TRUE(side.flipX());  // a flipped slot mirrors a character that faces right
  const double scale = side.scale->x();
  // The scale and the mirroring equal what "dad" had, while the current animation is now
  // "spooky-left".
  side.setCharacter("spooky");
  EXPECT_DOUBLE_EQ(side.scale->x(), scale);
  EXPECT_TRUE(side.flipX());
  EXPECT_DOUBLE_EQ(side.offset->x(), -15);
  EXPECT_EQ(side.animation->name(), std::optional<std::string>("spooky-left"));
  side.setCharacter("");
  EXPECT_FALSE(side.visible());
  (void)baseWidth;
}

TEST_F(StoryMenuTest, WarningTakesOneChoiceAcceptBeforeBack) {
  auto warning = h.open(std::make_shared<WarningState>());
  ASSERT_TRUE(until([&] { return current<WarningState>() == warning; }));
  seconds(1.1);
  EXPECT_FALSE(SaveSlotData::readBool("warningstte"));
  // Both keys go down before the one update, so the screen sees accept and back in the same frame
  // and has to choose.
  h.press(PxKey::ENTER);
  h.press(PxKey::ESCAPE);
  h.update();
  h.release(PxKey::ENTER);
  h.release(PxKey::ESCAPE);
  EXPECT_FALSE(WarningState::leftState);
  EXPECT_FALSE(SaveSlotData::readBool("flashing"));
  // A later warning screen of the same run takes no choice.
  tap(PxKey::ESCAPE);
  EXPECT_FALSE(SaveSlotData::readBool("flashing"));
  // The first choice still leads on to the main menu, although the second key came in between.
  ASSERT_TRUE(waitFor<MainMenuState>());
}

}  // namespace
}  // namespace game::test

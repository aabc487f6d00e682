// The main menu's rows, unlocks, song launches and sword.
#include <filesystem>

#include "MenuFixture.h"
#include "game/shell/MP4Handler.h"
#include "platform/core/HeldBytes.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/input/PxMouse.h"
#include "pxe/text/PxText.h"
#include "support/TempFolder.h"

namespace game::test {
namespace {

using pxe::PxKey;
namespace fs = std::filesystem;

// Runs the working directory elsewhere for one test (the cut-scene is found
// from there).
struct WorkingDirectory {
  fs::path saved = fs::current_path();
  explicit WorkingDirectory(const fs::path& dir) { fs::current_path(dir); }
  ~WorkingDirectory() { fs::current_path(saved); }
};

struct MainMenuTest : MenuTest {
  std::shared_ptr<MainMenuState> menu;

  void open() { menu = h.open(std::make_shared<MainMenuState>()); }
  // Row 1's "story mode": the song rows fly in after the button's blink.
  void openSongRows() {
    open();
    tap(PxKey::ENTER);
    ASSERT_TRUE(until([&] { return menu->startbuttons2; }, 400));
    seconds(1.5);
  }
  // The animation each button of a row shows, by ID, living buttons only.
  std::vector<std::string> pictures(const std::shared_ptr<MainMenuState::ButtonGroup>& row) {
    std::vector<std::string> names(4);
    row->forEach([&](const std::shared_ptr<pxe::PxSprite>& button) {
      if (button->alive() && button->ID < 4) names[button->ID] = button->animation->name().value_or("");
    });
    return names;
  }
};

TEST_F(MainMenuTest, UnlockFlagsOpenTheirRows) {
  struct Case {
    std::vector<const char*> flags;
    size_t row2, row3;
    std::vector<std::string> row2Pictures, row3Pictures;
  };
  const Case cases[] = {
      {{}, 1, 0, {"selected2", "locked2", "locked2", "locked2"}, {"locked3", "locked3", "locked3", "locked3"}},
      {{"drellwinterUnlocked"}, 2, 0, {"selected2", "idle2", "locked2", "locked2"},
       {"locked3", "locked3", "locked3", "locked3"}},
      // The count, not the names, bounds the selection.
      {{"ostrandUnlocked"}, 2, 0, {"selected2", "locked2", "locked2", "idle2"},
       {"locked3", "locked3", "locked3", "locked3"}},
      // The second and third buttons of row 3 show each other's lock.
      {{"week2", "tesvanilUnlocked"}, 1, 2, {"selected2", "locked2", "locked2", "locked2"},
       {"idle3", "locked3", "idle3", "locked3"}},
  };
  for (const auto& c : cases) {
    for (const char* key : {"drellwinterUnlocked", "calvorneUnlocked", "ostrandUnlocked", "week2", "tesvanilUnlocked",
                            "morquellUnlocked", "peltriskUnlocked"})
      SaveSlotData::set(key, kit::Value());
    for (const char* key : c.flags) SaveSlotData::set(key, true);
    openSongRows();
    EXPECT_EQ(menu->optionShitCount2.size(), c.row2) << c.flags.size();
    EXPECT_EQ(menu->optionShitCount3.size(), c.row3);
    EXPECT_EQ(pictures(menu->menuItems2), c.row2Pictures);
    EXPECT_EQ(pictures(menu->menuItems3), c.row3Pictures);
    // Down steps through the open entries of row 2 and wraps.
    for (size_t i = 1; i <= c.row2; ++i) {
      tap(PxKey::DOWN);
      EXPECT_EQ(menu->curSelected2, static_cast<int32_t>(i % c.row2));
    }
  }
}

TEST_F(MainMenuTest, SongRowsSwitchFromTheirFirstEntriesOnlyOnceWeekTwoIsOpenAndBackRestoresRowOne) {
  SaveSlotData::set("drellwinterUnlocked", true);
  openSongRows();
  tap(PxKey::RIGHT);  // week 2 still locked
  EXPECT_TRUE(menu->startbuttons2);
  // With nothing open, a step up keeps the first button.
  menu->changeItem3(-1);
  EXPECT_EQ(menu->curSelected3, 0);

  SaveSlotData::set("week2", true);
  openSongRows();
  tap(PxKey::DOWN);
  tap(PxKey::RIGHT);  // not from the second entry
  EXPECT_TRUE(menu->startbuttons2);
  tap(PxKey::UP);
  tap(PxKey::RIGHT);
  EXPECT_FALSE(menu->startbuttons2);
  EXPECT_TRUE(menu->startbuttons3);
  EXPECT_EQ(pictures(menu->menuItems3)[0], "selected3");
  EXPECT_EQ(pictures(menu->menuItems2)[0], "idle2");
  tap(PxKey::LEFT);
  EXPECT_TRUE(menu->startbuttons2);

  tap(PxKey::ESCAPE);
  EXPECT_TRUE(menu->startbuttons1);
  EXPECT_FALSE(menu->startbuttons2 || menu->startbuttons3);
  // Row 1 comes back a second later, beside the killed first one.
  seconds(0.9);
  EXPECT_EQ(menu->menuItems->length, 3);
  seconds(0.2);
  EXPECT_EQ(menu->menuItems->length, 6);
  seconds(1.5);
  menu->menuItems2->forEach([](const std::shared_ptr<pxe::PxSprite>& button) { EXPECT_FALSE(button->alive()); });
}

TEST_F(MainMenuTest, AStoryWeekPlaysTheBurnAndItsCutsceneThenStartsOnce) {
  const fs::path tree = fs::path(std::getenv("PXE_SOURCE_DIR")) / "gen";
  WorkingDirectory cwd(tree);
  openSongRows();
  tap(PxKey::ENTER);  // week 1
  ASSERT_TRUE(until([&] { return menu->stopspamming; }, 400));
  EXPECT_TRUE(menu->members && std::find(menu->members->begin(), menu->members->end(), menu->trans) !=
                                   menu->members->end());
  ASSERT_TRUE(until([&] { return menu->inCutscene; }, 600));
  // The burn holds its last picture behind the black cover and the video.
  EXPECT_EQ(menu->trans->animation->frameIndex(), 43);
  ASSERT_TRUE(menu->blackBox);
  EXPECT_TRUE(plays.empty());
  ASSERT_TRUE(until([this] { return !plays.empty(); }, 20000, true));
  seconds(1);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].playlist, (std::vector<std::string>{"drellwinter", "calvorne", "ostrand"}));
  EXPECT_TRUE(plays[0].storyMode);
  EXPECT_EQ(plays[0].week, 7);
  EXPECT_EQ(plays[0].difficulty, 2);
  EXPECT_EQ(plays[0].song, "drellwinter");
}

// The same week on the real play screen: after the cut-scene its first song
// is played by the game itself, and the week goes on with its next song.
TEST_F(MainMenuTest, AStoryWeekGoesFromItsCutsceneThroughItsFirstSongToTheNext) {
  const fs::path tree = fs::path(std::getenv("PXE_SOURCE_DIR")) / "gen";
  WorkingDirectory cwd(tree);
  kit::Audio::useManualTime(true);
  SongLaunch::playScreenFactory = nullptr;
  SaveSlotData::set("botplay", true);
  SaveSlotData::set("missSounds", false);
  openSongRows();
  tap(PxKey::ENTER);
  ASSERT_TRUE(until([&] { return menu->inCutscene; }, 600));
  ASSERT_TRUE(until([this] { return current<PlayState>() != nullptr; }, 20000, true));
  auto screen = current<PlayState>();
  EXPECT_TRUE(PlayState::isStoryMode);
  EXPECT_EQ(PlayState::storyPlaylist, (std::vector<std::string>{"drellwinter", "calvorne", "ostrand"}));
  screen->set_visible(false);
  for (double ms = 0; ms < 200000 && !screen->endingSong; ms += 100) {
    kit::Audio::advanceTime(100);
    kit::runMainThreadTasks();
    h.input.frame(100);
  }
  ASSERT_TRUE(screen->endingSong) << "the song did not end";
  EXPECT_TRUE(screen->songStarted);
  EXPECT_EQ(PlayState::misses, 0);
  // After the week's cut-scene between its songs, the next song opens.
  const PlayState* first = screen.get();
  ASSERT_TRUE(until([&] { auto next = current<PlayState>(); return next && next.get() != first; }, 30000, true));
  EXPECT_EQ(PlayState::storyPlaylist, (std::vector<std::string>{"calvorne", "ostrand"}));
  EXPECT_TRUE(PlayState::isStoryMode);
}

TEST_F(MainMenuTest, AMissingWeekVideoStillStartsTheWeek) {
  const support::TempFolder empty("menus-no-video");
  WorkingDirectory cwd(empty.path());
  openSongRows();
  tap(PxKey::ENTER);
  ASSERT_TRUE(until([this] { return !plays.empty(); }, 3000, true));
  EXPECT_TRUE(menu->inCutscene);
}

// A frame longer than a picture of the burn carries it past the pictures
// the menu polls for; the week still starts, once.
TEST_F(MainMenuTest, LongFramesAcrossThePolledPicturesStillLaunchTheWeekOnce) {
  SaveSlotData::set("week2", true);
  openSongRows();
  pxe::PxG::fixedTimestep = false;
  ASSERT_TRUE(menu->playStory(2));
  for (int i = 0; i < 40 && plays.empty(); ++i) h.input.frame(100);
  pxe::PxG::fixedTimestep = true;
  seconds(1);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].playlist, (std::vector<std::string>{"tesvanil", "morquell", "peltrisk"}));
}

TEST_F(MainMenuTest, AChartThatCannotBeReadShowsTheAlertAndTheMenuStaysUsable) {
  SaveSlotData::set("drellwinterUnlocked", true);
  openSongRows();
  // No song has a "-hell" chart but the hidden one.
  MainMenuState::curDifficulty = 3;
  tap(PxKey::DOWN);
  tap(PxKey::ENTER);
  seconds(1.2);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find(SongLaunch::LOAD_FAILED), std::string::npos) << alerts[0];
  EXPECT_FALSE(menu->stopspamming);
  EXPECT_FALSE(PlayState::SONG);
  seconds(1.5);
  EXPECT_TRUE(plays.empty());
  // Still usable: the week plays once the chart can be read.
  MainMenuState::curDifficulty = 2;
  tap(PxKey::UP);
  EXPECT_EQ(menu->curSelected2, 0);
  tap(PxKey::DOWN);
  tap(PxKey::ENTER);
  ASSERT_TRUE(until([this] { return !plays.empty(); }, 400));
  EXPECT_EQ(plays[0].song, "drellwinter");
  EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(MainMenuTest, WithoutAPlayScreenTheAlertSaysSoAndAFreshMenuOpens) {
  SongLaunch::playScreenFactory = [] { return std::shared_ptr<pxe::PxState>(); };
  SaveSlotData::set("drellwinterUnlocked", true);
  openSongRows();
  tap(PxKey::DOWN);
  tap(PxKey::ENTER);
  ASSERT_TRUE(until([&] { return current<MainMenuState>() != menu; }, 600));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].find("play screen is not available"), std::string::npos);
  EXPECT_TRUE(current<MainMenuState>());
}

TEST_F(MainMenuTest, StartingASongOrAWeekSilencesTheMusicPlayersVocals) {
  for (bool week : {false, true}) {
    auto vocals = std::make_shared<pxe::PxSound>();
    vocals->loadEmbedded(Paths::voices("calvorne"), true);
    vocals->play();
    ASSERT_TRUE(vocals->playing());
    MusicMenu::Vocals = vocals;
    open();
    ASSERT_TRUE(week ? menu->playStory(2) : menu->playFreeplay(8));
    EXPECT_FALSE(vocals->playing()) << week;
    EXPECT_FALSE(MusicMenu::Vocals) << week;
  }
}

TEST_F(MainMenuTest, SwordRollTables) {
  struct Case {
    double g;
    bool tableB, week2;
    const char* show;
  };
  const Case cases[] = {
      {0, false, false, "mirelok"},       {2499.9, false, false, "mirelok"}, {2500, false, false, "dorv"},
      {3699.5, false, false, "mirelok"},  {7300, false, true, "boyfriend"},  {8500, false, true, "vorpex"},
      {8500, false, false, "boyfriend"},  {9698, false, false, "boyfriend"}, {9699, false, false, "grib"},
      {9950, false, false, "griblet"},    {9999.9, false, true, "griblet"},  {0, true, false, "yorvane"},
      {3200, true, false, "dorv"},        {5000, true, false, "mirelok"},    {12199, true, false, "grib"},
      {12449.5, true, false, "yorvane"},  {12450, true, false, "griblet"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.tableB ? MainMenuState::rollTableB(c.g) : MainMenuState::rollTableA(c.g, c.week2), c.show)
        << c.g << (c.tableB ? " B" : " A");
}

TEST_F(MainMenuTest, TheSwordBreaksOnceAfterTheHiddenSongAndItsClickStartsTheHiddenWeek) {
  SaveSlotData::set("yorvaneUnlocked", true);
  SaveSlotData::set("peltriskUnlocked", true);
  open();
  EXPECT_EQ(menu->show, "yorvane");
  EXPECT_TRUE(SaveSlotData::readBool("swordUnlocked"));
  EXPECT_NE(menu->musicplays->text().find("Thank you"), std::string::npos);
  // The break plays once; then the sword takes clicks.
  ASSERT_TRUE(until([&] { return menu->isSwordAppeared; }, 1200));
  seconds(0.5);
  click(640, 360);
  EXPECT_TRUE(menu->stopspamming);
  EXPECT_DOUBLE_EQ(menu->swordline->alpha(), 1);  // the outline shows under the pointer
  ASSERT_TRUE(until([this] { return !plays.empty(); }, 600));
  EXPECT_EQ(plays[0].playlist, std::vector<std::string>{"yorvane"});
  EXPECT_TRUE(plays[0].storyMode);
}

// The character shows at picture 29 of the sword's intro, also when a
// long frame carries the looping intro past that picture; an intro without
// a picture 29 never shows it, and the sword never takes the mouse.
TEST_F(MainMenuTest, TheSwordAppearsAtPicture29OfItsIntroAndNeverWithoutOne) {
  SaveSlotData::set("peltriskUnlocked", true);
  struct Case {
    const char* what;
    int pictures;  // of the intro, from 0
    int frameMs;   // with the engine's clock following the frames
    bool appears;
  };
  // At 100 ms a frame the 24 pictures a second never stop on picture 29.
  const Case cases[] = {{"thirty pictures", 30, 0, true},
                        {"thirty pictures, long frames", 30, 100, true},
                        {"twenty pictures", 20, 0, false},
                        {"twenty pictures, long frames", 20, 100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    ASSERT_NE(menu->show, "yorvane");
    std::vector<int> pictures(c.pictures);
    for (int i = 0; i < c.pictures; ++i) pictures[i] = i;
    // Before the intro starts (half a second in), in place of its own.
    menu->swordappear->animation->add("swordstart", pictures, 24, true);
    const int frameMs = c.frameMs ? c.frameMs : 8;
    pxe::PxG::fixedTimestep = c.frameMs == 0;
    // Several loops of the intro.
    bool appeared = false;
    for (int elapsed = 0; elapsed < 6000 && !appeared; elapsed += frameMs) {
      c.frameMs ? h.input.frame(c.frameMs) : h.update();
      appeared = menu->isSwordAppeared;
    }
    pxe::PxG::fixedTimestep = true;
    EXPECT_EQ(appeared, c.appears);
    if (c.appears) continue;
    EXPECT_LT(menu->shower->alpha(), 0.01) << "the character stays hidden";
    EXPECT_DOUBLE_EQ(menu->sword_cracks->alpha(), 0);
    click(640, 360);
    seconds(1);
    EXPECT_FALSE(menu->stopspamming) << "the sword takes no click";
  }
}

TEST_F(MainMenuTest, LeavingTheMenuGivesBackItsPictures) {
  // The heaviest menu: the sword's intro sheet, loaded and put away unseen
  // while the sword breaks; the break sheet; the opponent of the hidden
  // week, who stands beside the sword once she is beaten.
  SaveSlotData::set("yorvaneUnlocked", true);
  SaveSlotData::set("reriBeaten", true);
  auto menuPictures = [] {
    std::vector<std::string> found;
    for (const std::string& key : pxe::PxG::bitmap->keys())
      if (key.find("images/menuu/") != std::string::npos || key.find("characters/mevk") != std::string::npos)
        found.push_back(key);
    return found;
  };
  const int64_t before = kit::HeldBytes::get(kit::Held::Pixels);
  open();
  seconds(1);
  EXPECT_EQ(menu->show, "yorvane");
  EXPECT_FALSE(menuPictures().empty());
  EXPECT_GT(kit::HeldBytes::get(kit::Held::Pixels) - before, 50 << 20) << "the sheets are in memory";

  menu.reset();
  pxe::PxG::switchState(std::make_shared<pxe::PxState>());
  seconds(0.1);
  EXPECT_EQ(menuPictures(), std::vector<std::string>{});
  EXPECT_LE(kit::HeldBytes::get(kit::Held::Pixels), before);
}

TEST_F(MainMenuTest, BeforeItsUnlockTheSwordIgnoresTheMouse) {
  open();
  EXPECT_NE(menu->show, "yorvane");
  EXPECT_EQ(menu->characterMusic, menu->show);
  ASSERT_TRUE(until([&] { return menu->isSwordAppeared; }, 1200));
  EXPECT_DOUBLE_EQ(menu->shower->alpha(), 1);
  EXPECT_DOUBLE_EQ(menu->sword_cracks->alpha(), 0);
  click(640, 360);
  seconds(2);
  EXPECT_FALSE(menu->stopspamming);
  EXPECT_DOUBLE_EQ(menu->swordline->alpha(), 0);
  EXPECT_TRUE(plays.empty());
}

}  // namespace
}  // namespace game::test

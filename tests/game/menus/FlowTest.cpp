// The menus end to end: from the preloading screen through the title, the
// warning and the main menu to the play screen and back.
#include <set>

#include "MenuFixture.h"
#include "game/chart/Highscore.h"
#include "game/menus/Alphabet.h"
#include "game/menus/IpState.h"
#include "game/menus/ResultsScreen.h"
#include "game/settings/OptionsMenu.h"
#include "game/shell/Caching.h"
#include "platform/audio/Audio.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/math/PxRandom.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/text/PxText.h"

namespace game::test {
namespace {

using pxe::PxKey;

struct FlowTest : MenuTest {
  std::shared_ptr<pxe::PxSound> music() const { return pxe::PxG::sound->music; }
  std::shared_ptr<PlayState> playDrellwinterFromTheMenu();

  // The beat clock follows the title music; the test holds the music still
  // and moves its position by hand, so beats come when the test says.
  void toBeat(double beat) {
    music()->pause();
    music()->set_time(beat * Conductor::crochet + 1);
    h.update();
  }
  // A seed whose next confirm roll lands on the wanted side of the scare.
  void seedConfirmRoll(bool scare) {
    for (int seed = 1;; ++seed) {
      pxe::PxRandom probe(seed);
      if ((probe.int_(0, 100) <= 10) == scare) {
        pxe::PxG::random->set_initialSeed(seed);
        return;
      }
    }
  }
  std::vector<std::pair<std::string, double>> introLines(TitleState& title) {
    std::vector<std::pair<std::string, double>> lines;
    for (const auto& line : *title.textGroup->members)
      if (line) lines.emplace_back(line->text, line->y());
    return lines;
  }
};

TEST_F(FlowTest, PreloadingHandsOverToTheTitleWhoseIntroKeepsTheBeat) {
  h.open(std::make_shared<Caching>());
  ASSERT_TRUE(until([this] { return current<TitleState>() != nullptr; }, 20000, true));
  auto title = current<TitleState>();
  ASSERT_TRUE(title);
  // The first title of the run installs the fades and fades its music in.
  ASSERT_TRUE(pxe::PxTransitionableState::defaultTransIn);
  EXPECT_EQ(pxe::PxTransitionableState::defaultTransIn->duration, 1.0);
  EXPECT_EQ(pxe::PxTransitionableState::defaultTransOut->duration, 0.7);
  EXPECT_EQ(Conductor::bpm, 231);
  ASSERT_TRUE(music());
  EXPECT_LT(music()->volume(), 0.7);
  EXPECT_FALSE(title->skippedIntro);

  struct Step {
    double beat;
    std::vector<std::pair<std::string, double>> lines;  // text, resting y
    bool picture;
  };
  const std::string* pair = nullptr;
  (void)pair;
  const Step steps[] = {
      {3, {}, false},
      {4, {{TitleState::CREDITS[0], 110}}, false},
      {8, {{TitleState::CREDITS[0], 110}, {TitleState::CREDITS[1], 170}}, false},
      {12, {{TitleState::CREDITS[0], 110}, {TitleState::CREDITS[1], 170}, {TitleState::CREDITS[2], 230}}, false},
      {16, {{TitleState::CREDITS[0], 110}, {TitleState::CREDITS[1], 170}, {TitleState::CREDITS[2], 230}}, true},
      {20, {{"WITH HELP FROM", 260}}, false},
      {24, {{"WITH HELP FROM", 260}, {TitleState::CREDITS[3], 320}}, false},
      {28, {{"WITH HELP FROM", 260}, {TitleState::CREDITS[3], 320}, {TitleState::CREDITS[4], 380}}, false},
  };
  for (const auto& step : steps) {
    toBeat(step.beat);
    seconds(0.3);  // the glide is over
    EXPECT_EQ(introLines(*title), step.lines) << "beat " << step.beat;
    EXPECT_EQ(title->ngSpr2->visible(), step.picture) << "beat " << step.beat;
  }
  // Intro pairs: the first part on the beat, the second two beats later.
  toBeat(32);
  seconds(0.3);
  ASSERT_EQ(title->curWacky.size(), 2u);
  auto lines = introLines(*title);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::make_pair(title->curWacky[0], 200.0));
  toBeat(34);
  seconds(0.3);
  lines = introLines(*title);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], std::make_pair(title->curWacky[1], 320.0));

  // Beat 64 reveals the scene; the logo rises after 0.1 s.
  toBeat(64);
  EXPECT_TRUE(title->skippedIntro);
  EXPECT_TRUE(introLines(*title).empty());
  EXPECT_FALSE(title->members && std::find(title->members->begin(), title->members->end(), title->credGroup) !=
                                     title->members->end());
  EXPECT_DOUBLE_EQ(title->logoBl->y(), 670);
  seconds(1.3);
  EXPECT_DOUBLE_EQ(title->logoBl->y(), 380);
}

TEST_F(FlowTest, TheFirstTitleFrameOfAFreshSaveResetsSettingsScoresAndUnlocks) {
  ASSERT_TRUE(SaveSlotData::readBool("resetallsetting"));
  for (const char* key : {"week2", "peltriskUnlocked", "swordUnlocked"}) SaveSlotData::set(key, true);
  SaveSlotData::set("cpuStrums", false);
  SaveSlotData::set("cacheImages", true);
  SaveSlotData::set("downscroll", true);
  SaveSlotData::set("pallowine", true);
  Highscore::songScores["drellwinter-hard"] = 1234;
  Highscore::songCombos["drellwinter-hard"] = "FC";
  h.open(std::make_shared<TitleState>());
  h.update();
  EXPECT_FALSE(SaveSlotData::readBool("resetallsetting"));
  for (const char* key : {"week2", "peltriskUnlocked", "swordUnlocked"})
    EXPECT_TRUE(SaveSlotData::get(key).isNull()) << key;
  EXPECT_TRUE(SaveSlotData::readBool("cpuStrums"));
  EXPECT_FALSE(SaveSlotData::readBool("cacheImages"));
  EXPECT_FALSE(SaveSlotData::readBool("downscroll"));
  EXPECT_TRUE(SaveSlotData::readBool("pallowine"));  // not a setting
  EXPECT_FALSE(SaveSlotData::get("fpsCap").isNull());  // refilled with its default
  EXPECT_EQ(Highscore::songScores["drellwinter-hard"], 0);
  EXPECT_EQ(Highscore::songCombos["drellwinter-hard"], "");
  // Only once: later frames keep what the player sets.
  SaveSlotData::set("downscroll", true);
  h.update();
  EXPECT_TRUE(SaveSlotData::readBool("downscroll"));
}

// The screen decodes its pictures side by side before building its sprites:
// each picture it names is one its sprites show (none decoded for nothing),
// the sprites hold those very records, and no picture they show is missing
// from the list.
TEST_F(FlowTest, ThePicturesTheTitleDecodesAheadAreTheOnesItsSpritesShow) {
  auto title = h.open(std::make_shared<TitleState>());
  std::set<std::shared_ptr<pxe::PxGraphic>> shown;
  for (const auto& sprite : {title->bglol, title->bgblack, title->bgred, title->logoBl, title->gfDance, title->fire,
                             title->fire2, title->chains, title->chains2, title->titleText, title->ngSpr2,
                             title->loadingImage, title->loadingDone}) {
    ASSERT_TRUE(sprite->graphic());
    shown.insert(sprite->graphic());
  }
  const auto ids = TitleState::pictures();
  for (const auto& id : ids) {
    auto graphic = pxe::PxG::bitmap->get(id);
    ASSERT_TRUE(graphic) << id;
    EXPECT_TRUE(shown.count(graphic)) << id << " is decoded but no sprite shows it";
  }
  EXPECT_EQ(shown.size(), ids.size());
}

TEST_F(FlowTest, IntroPairsAreTheLinesOfTheIntroTextSplitAtTheirDashes) {
  auto pairs = TitleState::getIntroTextShit();
  ASSERT_EQ(pairs.size(), 8u);
  EXPECT_EQ(pairs[0], (std::vector<std::string>{"placeholder intro", "first pair"}));
  for (const auto& pair : pairs) EXPECT_EQ(pair.size(), 2u);
}

TEST_F(FlowTest, EnterSkipsOnlyOnceTheSheetsAreLoadedThenConfirms) {
  auto title = h.open(std::make_shared<TitleState>());
  CachedFrames::stopLoaders();
  // Sheets still loading: Enter does nothing.
  CachedFrames::cachedInstance->loaded = false;
  title->once = title->canSkip = false;
  tap(PxKey::ENTER);
  EXPECT_FALSE(title->skippedIntro);
  CachedFrames::cachedInstance->loaded = true;
  h.update();
  EXPECT_TRUE(title->canSkip);
  tap(PxKey::ENTER);
  EXPECT_TRUE(title->skippedIntro);
  EXPECT_EQ(music()->volume(), 1);
  EXPECT_FALSE(title->transitioning);
  seedConfirmRoll(false);
  tap(PxKey::ENTER);
  EXPECT_TRUE(title->transitioning);
  EXPECT_EQ(title->titleText->animation->name(), std::optional<std::string>("press"));
}

// Enter on the title scene: the warning on a first run only, the main menu
// after it, and the scare screen by chance.
TEST_F(FlowTest, TitleLeadsToTheWarningOnTheFirstRunOnlyAndToTheScareByChance) {
  ASSERT_TRUE(SaveSlotData::readBool("warningstte"));
  auto title = h.open(std::make_shared<TitleState>());
  title->skipIntro();
  seedConfirmRoll(false);
  tap(PxKey::ENTER);
  seconds(1.3);
  EXPECT_TRUE(current<TitleState>());  // the switch waits 1.4 s
  auto warning = waitFor<WarningState>();
  ASSERT_TRUE(warning);
  seconds(1.1);  // the screen takes keys once its fade-in is over
  EXPECT_FALSE(SaveSlotData::readBool("warningstte"));
  tap(PxKey::ENTER);
  ASSERT_TRUE(waitFor<MainMenuState>());
  EXPECT_FALSE(SaveSlotData::readBool("flashing"));

  // Back to the title: no intro this time, and the warning is not shown again.
  tap(PxKey::ESCAPE);
  title = waitFor<TitleState>();
  ASSERT_TRUE(title);
  EXPECT_TRUE(title->skippedIntro);
  seconds(0.5);
  seedConfirmRoll(false);
  tap(PxKey::ENTER);
  ASSERT_TRUE(waitFor<MainMenuState>());

  // The scare screen shows the address drawn for this save and leads on.
  tap(PxKey::ESCAPE);
  ASSERT_TRUE(waitFor<TitleState>());
  seconds(0.5);
  seedConfirmRoll(true);
  tap(PxKey::ENTER);
  auto scare = waitFor<IpState>();
  ASSERT_TRUE(scare);
  seconds(1.1);
  EXPECT_EQ(scare->ip->text(), saved("ip"));
  EXPECT_NE(saved("ip"), "0");
  EXPECT_FALSE(music()->playing());
  tap(PxKey::ENTER);
  EXPECT_TRUE(waitFor<MainMenuState>());
}

TEST_F(FlowTest, HiddenSequencesStartTheirSongs) {
  auto title = h.open(std::make_shared<TitleState>());
  // The short one does nothing while its song is locked.
  for (int key : TitleState::SHORT_SEQUENCE) tap(key);
  EXPECT_EQ(title->codeyorvane, 0);
  seconds(1.2);
  EXPECT_TRUE(plays.empty());

  for (int key : TitleState::LONG_SEQUENCE) tap(key);
  EXPECT_TRUE(SaveSlotData::readBool("pallowine"));
  ASSERT_TRUE(until([this] { return !plays.empty(); }, 400)) << ::testing::PrintToString(alerts) << title->code;
  EXPECT_EQ(plays[0].playlist, std::vector<std::string>{"Pallowin"});
  EXPECT_FALSE(plays[0].storyMode);
  EXPECT_EQ(plays[0].difficulty, 2);
  EXPECT_EQ(plays[0].song, "pallowin");

  ASSERT_TRUE(waitFor<StandInPlay>());
  plays.clear();
  SaveSlotData::set("yorvaneUnlocked", true);
  title = h.open(std::make_shared<TitleState>());
  ASSERT_TRUE(until([&] { return current<TitleState>() == title; }));
  for (int key : TitleState::SHORT_SEQUENCE) tap(key);
  ASSERT_TRUE(until([this] { return !plays.empty(); }, 400));
  EXPECT_EQ(plays[0].playlist, std::vector<std::string>{"Yorvane"});
  EXPECT_TRUE(plays[0].storyMode);
  EXPECT_EQ(plays[0].difficulty, 3);
  EXPECT_EQ(plays[0].song, "yorvane");
}

TEST_F(FlowTest, MainMenuRowOneReachesOptionsAndTheMusicPlayerAndComesBack) {
  auto menu = h.open(std::make_shared<MainMenuState>());
  // Up from the first entry wraps to the last.
  tap(PxKey::UP);
  EXPECT_EQ(menu->curSelected, 2);
  tap(PxKey::DOWN);
  tap(PxKey::DOWN);
  EXPECT_EQ(menu->curSelected, 1);
  tap(PxKey::ENTER);
  EXPECT_FALSE(menu->startbuttons1);
  seconds(0.9);
  EXPECT_FALSE(current<OptionsMenu>());  // the chosen button still blinks
  ASSERT_TRUE(waitFor<OptionsMenu>(400));
  // The options screen finds the main menu by its name.
  tap(PxKey::ESCAPE);
  menu = waitFor<MainMenuState>(400);
  ASSERT_TRUE(menu);

  seconds(1.5);
  tap(PxKey::UP);
  tap(PxKey::ENTER);
  auto player = waitFor<MusicMenu>(400);
  ASSERT_TRUE(player);
  tap(PxKey::ESCAPE);
  EXPECT_TRUE(waitFor<MainMenuState>(400));
}

TEST_F(FlowTest, ASingleSongGoesToThePlayScreenAndBackToTheMenu) {
  SaveSlotData::set("drellwinterUnlocked", true);
  playReturnsToMenu = true;
  auto menu = h.open(std::make_shared<MainMenuState>());
  tap(PxKey::ENTER);  // story mode
  ASSERT_TRUE(until([&] { return menu->startbuttons2; }, 400));
  seconds(1.5);
  tap(PxKey::DOWN);
  EXPECT_EQ(menu->curSelected2, 1);
  tap(PxKey::DOWN);  // only two entries are open
  EXPECT_EQ(menu->curSelected2, 0);
  tap(PxKey::DOWN);
  tap(PxKey::ENTER);
  seconds(1.5);
  EXPECT_TRUE(menu->stopspamming);
  ASSERT_TRUE(until([this] { return !plays.empty(); }, 400));
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].playlist, std::vector<std::string>{"Drellwinter"});
  EXPECT_FALSE(plays[0].storyMode);
  EXPECT_EQ(plays[0].week, 8 - 1);
  EXPECT_EQ(plays[0].difficulty, 2);
  EXPECT_EQ(plays[0].song, "drellwinter");
  EXPECT_TRUE(alerts.empty()) << alerts.front();
  // The play screen hands back to a fresh menu.
  ASSERT_TRUE(waitFor<StandInPlay>(400));
  EXPECT_EQ(Paths::currentLevel, std::optional<std::string>("week7"));
  auto back = waitFor<MainMenuState>(400);
  ASSERT_TRUE(back);
  EXPECT_NE(back, menu);
  EXPECT_FALSE(back->stopspamming);
}

// Chooses the song "drellwinter" on the main menu's song row with the game
// playing by itself on the stepped audio clock; the play screen it opens.
std::shared_ptr<PlayState> FlowTest::playDrellwinterFromTheMenu() {
  kit::Audio::useManualTime(true);
  SongLaunch::playScreenFactory = nullptr;  // the real play screen
  SaveSlotData::set("botplay", true);
  SaveSlotData::set("missSounds", false);
  SaveSlotData::set("drellwinterUnlocked", true);
  auto menu = h.open(std::make_shared<MainMenuState>());
  tap(PxKey::ENTER);
  if (!until([&] { return menu->startbuttons2; }, 400)) return nullptr;
  seconds(1.5);
  tap(PxKey::DOWN);
  tap(PxKey::ENTER);
  until([this] { return current<PlayState>() != nullptr; }, 600);
  return current<PlayState>();
}

// The whole way of a song: chosen on the menu, played by the game itself on
// the engine's hand-set clock and the audio layer's stepped clock, and back
// on a fresh menu at its end.
TEST_F(FlowTest, ASongChosenOnTheMenuIsPlayedToItsEndAndTheMenuComesBack) {
  auto screen = playDrellwinterFromTheMenu();
  ASSERT_TRUE(screen);
  EXPECT_EQ(PlayState::storyPlaylist, std::vector<std::string>{"Drellwinter"});
  EXPECT_FALSE(PlayState::isStoryMode);
  EXPECT_EQ(PlayState::SONG.song(), "drellwinter");
  screen->set_visible(false);  // the play flow is what runs here, not its drawing

  const double limitMs = 5000 + 200000;
  for (double ms = 0; ms < limitMs && !current<MainMenuState>(); ms += 100) {
    kit::Audio::advanceTime(100);
    kit::runMainThreadTasks();
    h.input.frame(100);
  }
  kit::Audio::useManualTime(false);
  auto back = current<MainMenuState>();
  ASSERT_TRUE(back) << "the song did not end";
  EXPECT_TRUE(screen->songStarted);
  EXPECT_EQ(PlayState::misses, 0);
  EXPECT_GT(PlayState::sicks, 0);
  EXPECT_FALSE(back->stopspamming);
  EXPECT_TRUE(alerts.empty());
}

// With the score screen on, the song's end shows its results over the play
// screen, and accepting them brings the menu back.
TEST_F(FlowTest, ASongWithTheScoreScreenShowsItsResultsThenTheMenu) {
  SaveSlotData::set("scoreScreen", true);
  auto screen = playDrellwinterFromTheMenu();
  ASSERT_TRUE(screen);
  screen->set_visible(false);
  auto results = [&] { return std::dynamic_pointer_cast<ResultsScreen>(screen->subState); };
  for (double ms = 0; ms < 205000 && !results(); ms += 100) {
    kit::Audio::advanceTime(100);
    kit::runMainThreadTasks();
    h.input.frame(100);
  }
  kit::Audio::useManualTime(false);
  ASSERT_TRUE(results()) << "no results at the song's end";
  EXPECT_EQ(PlayState::misses, 0);
  seconds(2);
  EXPECT_TRUE(PlayState::inResults);
  tap(PxKey::ENTER);
  ASSERT_TRUE(until([this] { return current<MainMenuState>() != nullptr; }, 600));
  EXPECT_TRUE(alerts.empty());
}

}  // namespace
}  // namespace game::test

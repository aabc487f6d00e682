/*
 * Tests the step between the menus and a song (the week's library level, stopping the music, the
 * song paths, the songs library), and then the joiner that waits for several callbacks. The state
 * tests work on statics such as PlayState::storyWeek, PlayState::SONG and the registered library
 * paths, so what one test leaves there could reach the next. Library results arrive through
 * main-thread tasks, so a test runs those before it looks at a result. The joiner tests need no
 * running game.
 */
#include <stdexcept>

#include "ShellFixture.h"
#include "game/play/PlayState.h"
#include "game/shell/LoadingState.h"
#include "game/shell/MultiCallback.h"
#include "platform/core/MainThread.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"

namespace game::test {
namespace {

class LoadingStateTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Zeroed before the game starts, so that a week left in the static by another test is not seen
    // by it.
    PlayState::storyWeek = 0;
    startGame();
  }
  void TearDown() override {
    PlayState::storyWeek = 0;
    ShellTest::TearDown();
  }
};

TEST_F(LoadingStateTest, TheGateSetsTheWeekLibraryAndSwitchesAtOnce) {
  PlayState::storyWeek = 1;
  auto target = std::make_shared<pxe::PxState>();
  EXPECT_EQ(LoadingState::getNextState(target), target);
  EXPECT_EQ(Paths::currentLevel, std::optional<std::string>("week1"));

  // The level reads "week2" right after the call, while the new state is looked at only after one
  // engine update.
  PlayState::storyWeek = 2;
  LoadingState::loadAndSwitchState(target);
  EXPECT_EQ(Paths::currentLevel, std::optional<std::string>("week2"));
  runUpdates(1);
  EXPECT_EQ(pxe::PxG::state(), target);
}

TEST_F(LoadingStateTest, MusicStopsOnlyWhenAsked) {
  SKIP_WITHOUT_GENERATED_TREE();
  auto music = pxe::PxG::sound->playMusic("assets/music/breakfast.ogg");
  ASSERT_TRUE(music->playing());
  // A null target will do, as only the music is looked at. Without the second argument the music
  // plays on.
  LoadingState::getNextState(nullptr);
  EXPECT_TRUE(music->playing());
  LoadingState::getNextState(nullptr, true);
  EXPECT_FALSE(music->playing());
  // With no music set, a request to stop it must not throw.
  pxe::PxG::sound->music = nullptr;
  EXPECT_NO_THROW(LoadingState::getNextState(nullptr, true));
}

TEST_F(LoadingStateTest, SongPathsOfTheCurrentChart) {
  PlayState::SONG = SongData();
  PlayState::SONG.set("song", "Lumen Fair");
  EXPECT_EQ(LoadingState::getSongPath(), "songs:assets/songs/lumen/Inst.ogg");
  EXPECT_EQ(LoadingState::getVocalPath(), "songs:assets/songs/lumen/Voices.ogg");
  // SONG is static, so the test's song is replaced by an empty one.
  PlayState::SONG = SongData();
}

TEST_F(LoadingStateTest, AnUnknownLibraryIsMissing) {
  auto screen = std::make_shared<LoadingState>(nullptr, false);
  try {
    screen->checkLibrary("nowhere");
    // Reached only when checkLibrary returns without throwing.
    FAIL() << "no error raised";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Missing library: nowhere");
  }
}

TEST_F(LoadingStateTest, TheSongsLibraryIsFoundOrLoadedFromItsManifest) {
  useFixtureTree();
  write("manifest/songs.json", R"({"assets": [{"id": "assets/songs/a/Inst.ogg", "type": "MUSIC"}]})");
  std::vector<std::string> errors;
  std::shared_ptr<const kit::AssetLibrary> found;
  // No path registered: the name itself, which is no manifest.
  LoadingState::initSongsManifest([&](auto library) { found = library; },
                                  [&](const std::string& error) { errors.push_back(error); });
  kit::runMainThreadTasks();
  EXPECT_EQ(errors, std::vector<std::string>{"There is no asset library with an ID of \"songs\""});

  // A manifest that is no JSON, and JSON that describes no library.
  const struct {
    const char* text;
    const char* error;
  } broken[] = {{"{\"assets\": [", "Cannot parse asset manifest for library \"songs\""},
                {R"({"files": []})", "Cannot open library \"songs\""},
                {"[1, 2]", "Cannot open library \"songs\""}};
  // One path serves all three texts. The error changes from "parse" to "open" after the first,
  // which shows that the file is read again on each call.
  kit::AssetLibraries::setLibraryPath("songs", "manifest/broken.json");
  for (const auto& b : broken) {
    write("manifest/broken.json", b.text);
    errors.clear();
    LoadingState::initSongsManifest([&](auto library) { found = library; },
                                    [&](const std::string& error) { errors.push_back(error); });
    kit::runMainThreadTasks();
    EXPECT_EQ(errors, std::vector<std::string>{b.error}) << b.text;
    EXPECT_FALSE(found) << b.text;
  }

  kit::AssetLibraries::setLibraryPath("songs", "manifest/songs.json");
  LoadingState::initSongsManifest([&](auto library) { found = library; });
  EXPECT_FALSE(found);  // at the next frame
  kit::runMainThreadTasks();
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->has("assets/songs/a/Inst.ogg", "MUSIC"));
  EXPECT_EQ(kit::AssetLibraries::getLibrary("songs"), found);
}

TEST(MultiCallback, FiresItsCallbackOnceEveryAddedFunctionHasBeenCalled) {
  int completions = 0;
  MultiCallback joiner([&] { completions++; });
  auto a = joiner.add("introComplete");
  auto b = joiner.add("song:x");
  // A key is the running number of the add, a colon and the name.
  EXPECT_EQ(joiner.unfired.count("0:introComplete"), 1u);
  EXPECT_EQ(joiner.unfired.count("1:song:x"), 1u);
  b();
  EXPECT_EQ(joiner.numRemaining, 1);
  EXPECT_EQ(completions, 0);
  a();
  EXPECT_EQ(completions, 1);
  // Calling a function again must not count twice, so the completions stay at 1.
  a();
  b();
  EXPECT_EQ(completions, 1);
  // Listed in the order of the calls, b before a, not in the order added.
  EXPECT_EQ(joiner.fired, (std::vector<std::string>{"1:song:x", "0:introComplete"}));

  // A new function starts a new round.
  auto c = joiner.add(std::nullopt);
  // The numbering goes on across rounds, and a missing name becomes "untitled".
  EXPECT_EQ(joiner.unfired.count("2:untitled"), 1u);
  c();
  EXPECT_EQ(completions, 2);
}

TEST(MultiCallback, FunctionsOutliveTheirJoinerHarmlessly) {
  std::function<void()> late;
  {
    MultiCallback joiner([] {});
    // The joiner dies with this block, so the later call must manage without it.
    late = joiner.add();
  }
  late();
  SUCCEED();
}

}  // namespace
}  // namespace game::test

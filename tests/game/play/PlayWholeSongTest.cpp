#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "game/play/Note.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/KeyBinds.h"
#include "game/settings/PlayerSettings.h"
#include "platform/audio/Audio.h"
#include "platform/core/MainThread.h"
#include "pxe/PxState.h"

namespace game::test {
namespace {

// Where the song end leads while the results and menus are not there.
struct AfterTheSong : pxe::PxState {};

// Every song of the generated tree, opened as a menu opens it and played by
// the game itself from the countdown to its end, on the engine's hand-set
// clock and the audio layer's stepped clock: a few minutes of music run in
// seconds.
class PlayWholeSongTest : public PlayTest {
 protected:
  void SetUp() override {
    kit::Audio::useManualTime(true);
    PlayTest::SetUp();
    PlayerSettings::init();
    BrelEngineData::initSave();
    KeyBinds::gamepad = false;
    setSetting("botplay", true);
    setSetting("missSounds", false);
  }
  void TearDown() override {
    PlayTest::TearDown();
    kit::runMainThreadTasks();
    kit::Audio::useManualTime(false);
    TimingStruct::clearTimings();
  }

  void tick(int ms) {
    kit::Audio::advanceTime(ms);
    kit::runMainThreadTasks();
    harness->frame(ms);
  }
};

TEST_F(PlayWholeSongTest, EverySongOfTheTreePlaysByBotToItsEnd) {
  SKIP_WITHOUT_GENERATED_TREE();
  std::vector<std::string> folders;
  for (const auto& entry : std::filesystem::directory_iterator(kit::Assets::root() / "assets/data"))
    if (entry.is_directory() && std::filesystem::exists(entry.path() / (entry.path().filename().string() + "-hard.json")))
      folders.push_back(entry.path().filename().string());
  std::sort(folders.begin(), folders.end());
  ASSERT_FALSE(folders.empty());

  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    PlayState::SONG = Song::loadFromJson(folder + "-hard", folder);
    ASSERT_TRUE(PlayState::SONG);
    PlayState::storyDifficulty = 2;
    PlayState::returnState = [] { return std::make_shared<AfterTheSong>(); };
    auto screen = std::make_shared<PlayState>();
    pxe::PxG::switchState(screen);
    harness->game->step();
    // Only the play flow is under test here: the screen is not drawn.
    screen->set_visible(false);

    // The countdown, the song and a margin, in the engine's longest frames.
    const double limitMs = 5000 + screen->songLength * 1000 + 10000;
    int32_t playerNotes = 0;
    for (const auto& n : screen->unspawnNotes) playerNotes += n->mustPress && !n->isSustainNote && n->noteType != 2;
    for (int i = 0; i < screen->notes->length; ++i)
      if (auto n = screen->notes->at(i)) playerNotes += n->mustPress && !n->isSustainNote && n->noteType != 2;
    double elapsed = 0;
    while (!std::dynamic_pointer_cast<AfterTheSong>(pxe::PxG::state()) && elapsed < limitMs) {
      tick(100);
      elapsed += 100;
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<AfterTheSong>(pxe::PxG::state())) << "the song did not end";
    EXPECT_TRUE(screen->songStarted);
    EXPECT_EQ(PlayState::misses, 0);
    EXPECT_EQ(PlayState::sicks + PlayState::goods + PlayState::bads + PlayState::shits, playerNotes);
    EXPECT_GT(screen->health, 0);
    EXPECT_FALSE(screen->listening());
    screen.reset();
  }
}

}  // namespace
}  // namespace game::test

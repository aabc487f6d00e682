#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "PlayFixture.h"
#include "support/SaveFolder.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "game/editor/ChartingState.h"
#include "game/play/Note.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/KeyBinds.h"
#include "game/settings/PlayerSettings.h"
#include "platform/app/FileReference.h"
#include "platform/audio/Audio.h"
#include "platform/core/MainThread.h"
#include "pxe/PxState.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

struct AfterTheSong : pxe::PxState {};

// A chart placed in the chart editor, saved through its save dialog and read
// back from the file plays on the play screen from its countdown to its end.
class EditorChartPlayTest : public BotPlayTest {
 protected:
  std::unique_ptr<kit::test::SaveFolder> saves;

  void SetUp() override {
    BotPlayTest::SetUp();
    saves = std::make_unique<kit::test::SaveFolder>("editor-chart");
  }
  void TearDown() override {
    saves.reset();
    ChartingState::_song = SongData();
    BotPlayTest::TearDown();
  }
};

TEST_F(EditorChartPlayTest, ANoteChartMadeInTheEditorPlaysToItsEnd) {
  SKIP_WITHOUT_GENERATED_TREE();
  // The editor opened on a song of the tree with its notes cleared: one of
  // the shortest, as the whole song is played after.
  PlayState::SONG = Song::loadFromJson("gastrel-hard", "gastrel");
  ASSERT_TRUE(PlayState::SONG);
  PlayState::storyDifficulty = 2;
  auto editor = std::make_shared<ChartingState>();
  pxe::PxG::switchState(editor);
  harness->game->step();
  for (int i = 0; i < 6; ++i) tick(16);
  editor->clearSong();
  // Player notes on both sides of the first sections, one of them held.
  editor->pasteNotesFromArray({{800, 0, 0}, {1200, 5, 0}, {2000, 2, 400}, {3200, 6, 0}, {4000, 1, 0}}, false);
  editor->saveLevel();
  ASSERT_TRUE(kit::test::SaveFolder::waitWhile([&] { return editor->_file != nullptr; }));
  std::ifstream in(saves->path / "gastrel-hard.json");
  std::stringstream text;
  text << in.rdbuf();
  ASSERT_FALSE(text.str().empty());

  PlayState::SONG = Song::conversionChecks(Song::loadFromJsonRAW(text.str()));
  ASSERT_TRUE(PlayState::SONG);
  PlayState::returnState = [] { return std::make_shared<AfterTheSong>(); };
  auto screen = openHidden(std::make_shared<PlayState>());
  int32_t playerNotes = 0, allNotes = 0;
  // Notes wait in the list, or are already in play after the first update.
  auto count = [&](const std::shared_ptr<Note>& n) {
    if (!n) return;
    playerNotes += n->mustPress && !n->isSustainNote;
    allNotes += !n->isSustainNote;
  };
  for (const auto& n : screen->unspawnNotes) count(n);
  for (int i = 0; i < screen->notes->length; ++i) count(screen->notes->at(i));
  EXPECT_EQ(allNotes, 5);
  const double limitMs = 5000 + screen->songLength * 1000 + 10000;
  for (double elapsed = 0; !std::dynamic_pointer_cast<AfterTheSong>(pxe::PxG::state()) && elapsed < limitMs;
       elapsed += 100)
    tick(100);
  ASSERT_TRUE(std::dynamic_pointer_cast<AfterTheSong>(pxe::PxG::state())) << "the song did not end";
  EXPECT_EQ(PlayState::misses, 0);
  EXPECT_EQ(PlayState::sicks + PlayState::goods + PlayState::bads + PlayState::shits, playerNotes);
  EXPECT_GT(playerNotes, 0);
}

}  // namespace
}  // namespace game::test

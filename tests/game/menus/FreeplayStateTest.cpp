#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "OverlayFixture.h"
#include "game/chart/Highscore.h"
#include "game/chart/smTools/SMFile.h"
#include "game/menus/DiffOverview.h"
#include "game/menus/FreeplayState.h"
#include "game/play/HealthIcon.h"
#include "pxe/text/PxText.h"

namespace game::test {
namespace {

using pxe::PxKey;

// The song list of these tests: three charts, a name whose folder differs
// in case, a song with normal and hard charts only, a song without charts,
// and the StepMania song of the tree.
class FreeplayTest : public MirroredTreeTest {
 protected:
  void SetUp() override {
    MirroredTreeTest::SetUp();
    if (root.empty()) return;
    FreeplayState::curSelected = 0;
    FreeplayState::curDifficulty = 1;
    FreeplayState::rate = 1;
    FreeplayState::openedPreview = false;
    Highscore::songScores.clear();
    Highscore::songCombos.clear();
    replaceFile("assets/data/freeplaySonglist.txt",
                "calvorne:mirelok:1\nQuarry Clash:dad:x\nnohard:gf:2\nghost:dad:1\nlumen\n");
    const std::string chart = TempFile::read(root / "assets" / "data" / "calvorne" / "calvorne.json");
    replaceFile("assets/data/nohard/nohard.json", chart);
    replaceFile("assets/data/nohard/nohard-hard.json", chart);
    fs::remove(root / "assets" / "sm" / "smsample" / "converted.json");
  }
  void TearDown() override {
    FreeplayState::songs.clear();
    FreeplayState::songData.clear();
    FreeplayState::rate = 1;
    MirroredTreeTest::TearDown();
  }
  struct TempFile {
    static std::string read(const fs::path& p) {
      std::ifstream in(p, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }
  };
  std::shared_ptr<FreeplayState> open() { return openState(std::make_shared<FreeplayState>()); }
  void shiftTap(int key) {
    keyDown(PxKey::SHIFT);
    tap(key);
    keyUp(PxKey::SHIFT);
  }
};

TEST_F(FreeplayTest, TheCatalogueListsTheChartsFoundOnDisk) {
  SKIP_WITHOUT_MIRRORED_TREE();
  // Two StepMania files whose repaired names would meet: neither is lost.
  replaceFile("assets/sm/smsample/a b.ogg", "first");
  replaceFile("assets/sm/smsample/a_b.ogg", "second");
  FreeplayState::buildSongList();
  const auto& songs = FreeplayState::songs;
  ASSERT_EQ(songs.size(), 5u);
  struct Row {
    const char* name;
    int week;
    const char* character;
    std::vector<std::string> diffs;
    std::array<bool, 3> charts;
  };
  const Row rows[] = {
      {"calvorne", 1, "mirelok", {"Hard", "Easy", "Normal"}, {true, true, true}},
      // Found whatever the case of the folder's letters.
      {"Quarry Clash", 0, "dad", {"Hard", "Easy", "Normal"}, {true, true, true}},
      {"nohard", 2, "gf", {"Hard", "Normal"}, {false, true, true}},
      {"lumen", 0, "", {"Hard", "Easy", "Normal"}, {true, true, true}},
      {"smsample", 0, "sm", {}, {true, true, true}},
  };
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(songs[i].songName, rows[i].name);
    EXPECT_EQ(songs[i].week, rows[i].week);
    EXPECT_EQ(songs[i].songCharacter, rows[i].character);
    EXPECT_EQ(songs[i].diffs, rows[i].diffs);
    const auto& list = FreeplayState::songData.at(rows[i].name);
    for (int d = 0; d < 3; ++d) EXPECT_EQ(!list[d].value.isNull(), rows[i].charts[d]) << d;
  }
  EXPECT_EQ(songs[4].path, "assets/sm/smsample");
  EXPECT_TRUE(fs::exists(root / "assets" / "sm" / "smsample" / "converted.json"));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "ghost Chart: No difficulties found for chart, skipping.");
  EXPECT_EQ(TempFile::read(root / "assets" / "sm" / "smsample" / "a b.ogg"), "first");
  EXPECT_EQ(TempFile::read(root / "assets" / "sm" / "smsample" / "a_b.ogg"), "second");
}

// Building the list again leaves a converted chart alone while its
// StepMania file is the one it was made from (its file is not touched: its
// modification time stays where the test set it), and makes it again from
// any other text.
TEST_F(FreeplayTest, AConvertedChartIsWrittenAgainOnlyWhenItsFileChanged) {
  SKIP_WITHOUT_MIRRORED_TREE();
  const fs::path sm = root / "assets" / "sm" / "smsample" / "smsample.sm";
  const fs::path converted = root / "assets" / "sm" / "smsample" / "converted.json";
  const std::string original = TempFile::read(sm);
  // The tests after this one find the sample as it was, even when a row fails.
  struct Restore {
    std::function<void()> undo;
    ~Restore() { undo(); }
  } restore{[&] {
    replaceFile("assets/sm/smsample/smsample.sm", original);
    fs::remove(converted);
  }};
  auto retitled = [&](const std::string& title) {
    std::string text = original;
    text.replace(text.find("#TITLE:smsample;"), 16, "#TITLE:" + title + ";");
    return text;
  };
  struct Row {
    const char* what;
    std::function<void()> change;
    bool rewritten;
    const char* title;  // the title listed afterwards
  };
  const std::vector<Row> rows = {
      {"nothing changed", [] {}, false, "smsample"},
      {"the file retitled", [&] { replaceFile("assets/sm/smsample/smsample.sm", retitled("renamed")); }, true, "renamed"},
      {"one byte more in the file", [&] { replaceFile("assets/sm/smsample/smsample.sm", original + "\n"); }, true,
       "smsample"},
      {"a chart converted from another song",
       [&] {
         std::vector<std::string> lines = SMFile::loadFile("assets/sm/smsample/smsample.sm")->_fileData;
         lines[0] = "#TITLE:foreign;";
         ASSERT_TRUE(SMFile(lines).convertToQVX(converted.string()));
       },
       true, "smsample"},
      {"a chart from before the converter recorded its file",
       [&] {
         std::string text = TempFile::read(converted);
         const size_t at = text.find(SMFile::SOURCE_MEMBER);
         text.replace(at, SMFile::SOURCE_MEMBER.size(), "somethingElse");
         replaceFile("assets/sm/smsample/converted.json", text);
       },
       true, "smsample"},
      {"a damaged chart", [&] { replaceFile("assets/sm/smsample/converted.json", "{\"song\": "); }, true, "smsample"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    replaceFile("assets/sm/smsample/smsample.sm", original);
    FreeplayState::buildSongList();
    ASSERT_TRUE(fs::exists(converted));
    row.change();
    const std::string before = TempFile::read(converted);
    const auto longAgo = fs::last_write_time(converted) - std::chrono::hours(24 * 365);
    fs::last_write_time(converted, longAgo);
    FreeplayState::buildSongList();
    ASSERT_FALSE(FreeplayState::songs.empty());
    const auto& listed = FreeplayState::songs.back();
    EXPECT_EQ(listed.songName, row.title);
    EXPECT_EQ(listed.songCharacter, "sm");
    const SongData& chart = FreeplayState::songData.at(row.title)[2];
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart.text("song"), row.title);
    EXPECT_EQ(chart.text(SMFile::SOURCE_MEMBER), listed.sm->fingerprint);
    EXPECT_EQ(fs::last_write_time(converted) != longAgo, row.rewritten);
    if (row.rewritten) {
      EXPECT_NE(TempFile::read(converted), before);
      EXPECT_NE(TempFile::read(converted).find(listed.sm->fingerprint), std::string::npos);
    } else {
      EXPECT_EQ(TempFile::read(converted), before);
    }
  }
}

TEST_F(FreeplayTest, SelectionWrapsAndTheDifficultyFollowsTheSong) {
  SKIP_WITHOUT_MIRRORED_TREE();
  FreeplayState::curDifficulty = 0;
  auto screen = open();
  EXPECT_EQ(screen->diffText->text(), "EASY");
  struct Step {
    int key;
    int selected;
    int difficulty;
  };
  const Step steps[] = {
      {PxKey::UP, 4, 0},     // the StepMania song keeps the difficulty
      {PxKey::LEFT, 4, 0},   // and has none to change
      {PxKey::DOWN, 0, 0},   // three difficulties: the remembered one stays
      {PxKey::DOWN, 1, 0},
      {PxKey::DOWN, 2, 2},   // normal and hard only: its first, "Hard"
      {PxKey::LEFT, 2, 1},
      {PxKey::LEFT, 2, 1},   // no easy chart
      {PxKey::RIGHT, 2, 2},
      {PxKey::RIGHT, 2, 2},  // nothing past hard
  };
  for (const Step& s : steps) {
    tap(s.key);
    EXPECT_EQ(FreeplayState::curSelected, s.selected);
    EXPECT_EQ(FreeplayState::curDifficulty, s.difficulty);
  }
  EXPECT_EQ(screen->diffText->text(), "HARD");
  int k = 0;
  for (const auto& row : *screen->grpSongs->members) {
    EXPECT_EQ(row->targetY, k - 2);
    EXPECT_DOUBLE_EQ(row->alpha(), k == 2 ? 1 : 0.6);
    EXPECT_DOUBLE_EQ(screen->iconArray[k]->alpha(), k == 2 ? 1 : 0.6);
    ++k;
  }
}

TEST_F(FreeplayTest, TheRateStaysWithinItsRangeAndTheBestScoreEasesIn) {
  SKIP_WITHOUT_MIRRORED_TREE();
  Highscore::setScore(Highscore::formatSong("calvorne", 1), 1000);
  auto screen = open();  // its first update ran in that frame
  std::vector<int> shown{screen->lerpScore};
  for (int i = 0; i < 9; ++i) {
    tick(frameMs);
    shown.push_back(screen->lerpScore);
  }
  EXPECT_EQ(shown, (std::vector<int>{400, 640, 784, 870, 922, 953, 971, 982, 989, 1000}));
  EXPECT_EQ(screen->scoreText->text(), "PERSONAL BEST:1000");

  for (int i = 0; i < 10; ++i) shiftTap(PxKey::LEFT);
  EXPECT_EQ(FreeplayState::rate, 0.5);
  EXPECT_EQ(screen->previewtext->text(), "Rate: 0.5x");
  for (int i = 0; i < 51; ++i) shiftTap(PxKey::RIGHT);
  EXPECT_EQ(FreeplayState::rate, 3);
  EXPECT_EQ(screen->previewtext->text(), "Rate: 3x");
  EXPECT_EQ(FreeplayState::curDifficulty, 1) << "with SHIFT held, left and right change the rate alone";
}

TEST_F(FreeplayTest, EnterStartsTheSelectedChartAtTheChosenRate) {
  SKIP_WITHOUT_MIRRORED_TREE();
  FreeplayState::curDifficulty = 2;
  open();
  shiftTap(PxKey::RIGHT);
  keyDown(PxKey::ENTER);
  tick(frameMs);
  keyUp(PxKey::ENTER);
  EXPECT_TRUE(std::dynamic_pointer_cast<PlayState>(requested()));
  EXPECT_EQ(PlayState::SONG.song(), FreeplayState::songData.at("calvorne")[2].song());
  EXPECT_EQ(PlayState::storyDifficulty, 2);
  EXPECT_EQ(PlayState::storyWeek, 1);
  EXPECT_DOUBLE_EQ(PlayState::songMultiplier, 1.05);
  EXPECT_FALSE(PlayState::isSM);
  EXPECT_FALSE(PlayState::isStoryMode);
  harness->game->_requestedState = std::make_shared<pxe::PxState>();
}

TEST_F(FreeplayTest, AnOverviewLeftOpenReopensAndFollowsTheSelection) {
  SKIP_WITHOUT_MIRRORED_TREE();
  FreeplayState::openedPreview = true;
  auto screen = open();
  tick(frameMs);
  auto first = std::dynamic_pointer_cast<DiffOverview>(screen->subState);
  ASSERT_TRUE(first) << "the first selection opens an overview at once";
  tap(PxKey::DOWN);
  auto second = std::dynamic_pointer_cast<DiffOverview>(screen->subState);
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->SONG.song(), FreeplayState::songData.at("Quarry Clash")[1].song());
}

// Free play lists its bound of songs, the song list's first and then the
// StepMania songs, and says once where it stopped. A song the list names
// again is listed again with the charts read for it the first time.
TEST_F(FreeplayTest, TheListStopsAtItsBoundOfSongsWithOneLine) {
  SKIP_WITHOUT_MIRRORED_TREE();
  const size_t bound = FreeplayState::kMaxSongs;
  struct Case {
    size_t entries;          // lines of the song list
    bool stepManiaListed;    // the tree's StepMania song still finds room
    const char* cutAt;       // where the one line says the list stopped
  };
  const std::string listCut = "song " + std::to_string(bound + 1) + " of the song list";
  for (const Case& c : {Case{bound - 1, true, nullptr}, Case{bound, false, "the StepMania file"},
                        Case{bound + 1, false, listCut.c_str()}}) {
    SCOPED_TRACE(testing::Message() << c.entries << " songs in the list");
    std::string list;
    for (size_t i = 0; i < c.entries; ++i) list += i % 2 ? "Quarry Clash:dad:2\n" : "calvorne:mirelok:1\n";
    replaceFile("assets/data/freeplaySonglist.txt", list);
    const size_t logStart = slots.loggedLines().size();
    FreeplayState::buildSongList();
    const auto all = slots.loggedLines();
    std::vector<std::string> full;
    for (size_t i = logStart; i < all.size(); ++i)
      if (all[i].find("Free play lists at most " + std::to_string(bound) + " songs") != std::string::npos)
        full.push_back(all[i]);

    const auto& songs = FreeplayState::songs;
    ASSERT_EQ(songs.size(), bound);
    EXPECT_EQ(songs.back().songName, c.stepManiaListed ? "smsample" : bound % 2 ? "calvorne" : "Quarry Clash");
    for (size_t i = 0; i < std::min(c.entries, bound); ++i) {
      const bool first = i % 2 == 0;
      ASSERT_EQ(songs[i].songName, first ? "calvorne" : "Quarry Clash") << i;
      ASSERT_EQ(songs[i].week, first ? 1 : 2) << i;
      ASSERT_EQ(songs[i].diffs, (std::vector<std::string>{"Hard", "Easy", "Normal"})) << i;
    }
    EXPECT_FALSE(FreeplayState::songData.at("Quarry Clash")[1].value.isNull());
    if (!c.cutAt) {
      EXPECT_TRUE(full.empty()) << full.front();
    } else {
      ASSERT_EQ(full.size(), 1u);
      EXPECT_NE(full[0].find(c.cutAt), std::string::npos) << full[0];
    }
  }
  // The menu of the full list: a row and an icon a song, the selection
  // wrapping round to the last.
  auto screen = open();
  EXPECT_EQ(screen->grpSongs->length, static_cast<int32_t>(bound));
  EXPECT_EQ(screen->iconArray.size(), bound);
  tap(PxKey::UP);
  EXPECT_EQ(FreeplayState::curSelected, static_cast<int>(bound) - 1);
}

TEST_F(FreeplayTest, BackLeavesForTheMainMenu) {
  SKIP_WITHOUT_MIRRORED_TREE();
  open();
  keyDown(PxKey::ESCAPE);
  tick(frameMs);
  keyUp(PxKey::ESCAPE);
  EXPECT_TRUE(goesToMainMenu());
  harness->game->_requestedState = std::make_shared<pxe::PxState>();
}

}  // namespace
}  // namespace game::test

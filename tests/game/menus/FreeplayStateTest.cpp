#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

#include "OverlayFixture.h"
#include "game/chart/Highscore.h"
#include "game/chart/smTools/SMFile.h"
#include "game/menus/DiffOverview.h"
#include "game/menus/FreeplayState.h"
#include "game/play/HealthIcon.h"
#include "game/play/PlayState.h"
#include "pxe/PxG.h"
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
  // Listing reads no chart: the StepMania song is converted when its
  // charts are first asked for.
  EXPECT_TRUE(FreeplayState::songData.empty());
  EXPECT_FALSE(fs::exists(root / "assets" / "sm" / "smsample" / "converted.json"));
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
    const auto& list = FreeplayState::chartsOf(i);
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
    FreeplayState::chartsOf(FreeplayState::songs.size() - 1);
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
    const SongData& chart = FreeplayState::chartsOf(FreeplayState::songs.size() - 1)[2];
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
    ASSERT_TRUE(screen->iconOf(k));
    EXPECT_DOUBLE_EQ(screen->iconOf(k)->alpha(), k == 2 ? 1 : 0.6);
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

// Opening the menu reads the selected song's charts alone; a song's charts
// are read the first time it is selected, one song a move, and never again
// while the menu lasts. Every chart here is damaged, so that each reading
// says so in one line naming its file.
TEST_F(FreeplayTest, ASongsChartsAreReadOnceWhenItIsFirstSelected) {
  SKIP_WITHOUT_MIRRORED_TREE();
  constexpr size_t kSongs = 8;
  std::string list;
  for (size_t i = 0; i < kSongs; ++i) {
    const std::string name = "tune" + std::to_string(i);
    list += name + ":dad:1\n";
    for (const char* suffix : {"", "-easy", "-hard"})
      replaceFile("assets/data/" + name + "/" + name + suffix + ".json", "{\"song\": ");
  }
  replaceFile("assets/data/freeplaySonglist.txt", list);
  // The lines since `start` naming a chart file of each song, by song.
  auto readsSince = [&](size_t start) {
    std::vector<int> reads(kSongs);
    const auto all = slots.loggedLines();
    for (size_t l = start; l < all.size(); ++l)
      for (size_t i = 0; i < kSongs; ++i)
        if (all[l].find("tune" + std::to_string(i) + "/tune" + std::to_string(i)) != std::string::npos) ++reads[i];
    return reads;
  };
  auto onlyOf = [&](std::optional<size_t> song) {
    std::vector<int> reads(kSongs);
    if (song) reads[*song] = 3;
    return reads;
  };
  FreeplayState::curSelected = 3;
  size_t start = slots.loggedLines().size();
  auto screen = open();
  // The tree's StepMania song comes last.
  ASSERT_EQ(FreeplayState::songs.size(), kSongs + 1);
  EXPECT_EQ(readsSince(start), onlyOf(3)) << "opening reads the selected song's three charts alone";
  EXPECT_EQ(screen->diffCalcText->text(), "RATING: 0");
  struct Move {
    int key;
    int selected;
    std::optional<size_t> read;  // the song whose charts the move reads
  };
  const Move moves[] = {
      {PxKey::DOWN, 4, 4}, {PxKey::DOWN, 5, 5}, {PxKey::UP, 4, std::nullopt}, {PxKey::UP, 3, std::nullopt},
      {PxKey::UP, 2, 2},   {PxKey::DOWN, 3, std::nullopt}, {PxKey::LEFT, 3, std::nullopt},
      {PxKey::RIGHT, 3, std::nullopt}, {PxKey::UP, 2, std::nullopt}, {PxKey::UP, 1, 1},
      {PxKey::UP, 0, 0}, {PxKey::UP, 8, std::nullopt}, {PxKey::UP, 7, 7}, {PxKey::DOWN, 8, std::nullopt},
      {PxKey::DOWN, 0, std::nullopt},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(testing::Message() << "to song " << move.selected);
    start = slots.loggedLines().size();
    tap(move.key);
    ASSERT_EQ(FreeplayState::curSelected, move.selected);
    EXPECT_EQ(readsSince(start), onlyOf(move.read));
    // Only the StepMania song's chart can be read.
    EXPECT_EQ(screen->diffCalcText->text() == "RATING: 0", move.selected != 8);
  }
  // An empty slot starts nothing, as before.
  tap(PxKey::ENTER);
  EXPECT_FALSE(std::dynamic_pointer_cast<PlayState>(requested()));
}

// The overview reads the charts of a song the menu has not read yet.
TEST_F(FreeplayTest, TheOverviewGetsTheChartsOfASongNotReadYet) {
  SKIP_WITHOUT_MIRRORED_TREE();
  auto screen = open();
  ASSERT_EQ(FreeplayState::curSelected, 0);
  ASSERT_EQ(FreeplayState::songData.count("Quarry Clash"), 0u);
  // As a script would move the selection, with no move of the menu's.
  FreeplayState::curSelected = 1;
  FreeplayState::curDifficulty = 2;
  auto overview = std::make_shared<DiffOverview>();
  screen->openSubState(overview);
  tick(frameMs);
  ASSERT_EQ(FreeplayState::songData.count("Quarry Clash"), 1u);
  const SongData& hard = FreeplayState::songData.at("Quarry Clash")[2];
  ASSERT_TRUE(hard);
  EXPECT_EQ(overview->SONG.song(), hard.song());
  EXPECT_EQ(overview->SONG.sections().size(), hard.sections().size());
  screen->closeSubState();
  tick(frameMs);
}

// A StepMania song is converted, and its converted chart written, when it
// is first selected, not when the menu opens; selected again it is neither
// read nor written again, and it starts with its converted chart.
TEST_F(FreeplayTest, AStepManiaSongIsConvertedWhenFirstSelected) {
  SKIP_WITHOUT_MIRRORED_TREE();
  const fs::path converted = root / "assets" / "sm" / "smsample" / "converted.json";
  auto screen = open();
  ASSERT_EQ(FreeplayState::songs.back().songName, "smsample");
  EXPECT_FALSE(fs::exists(converted)) << "opening converted the StepMania song";
  tap(PxKey::UP);
  ASSERT_EQ(FreeplayState::curSelected, static_cast<int>(FreeplayState::songs.size()) - 1);
  ASSERT_TRUE(fs::exists(converted));
  const auto longAgo = fs::last_write_time(converted) - std::chrono::hours(24 * 365);
  fs::last_write_time(converted, longAgo);
  EXPECT_NE(screen->diffCalcText->text(), "RATING: 0");
  // Read again, it would be read through a broken file.
  replaceFile("assets/sm/smsample/converted.json", "{\"song\": ");
  fs::last_write_time(converted, longAgo);
  tap(PxKey::DOWN);
  tap(PxKey::UP);
  EXPECT_EQ(fs::last_write_time(converted), longAgo) << "converted or written again";
  EXPECT_NE(screen->diffCalcText->text(), "RATING: 0");
  tap(PxKey::ENTER);
  EXPECT_TRUE(std::dynamic_pointer_cast<PlayState>(requested()));
  EXPECT_TRUE(PlayState::isSM);
  EXPECT_EQ(PlayState::SONG.song(), "smsample");
  EXPECT_FALSE(PlayState::SONG.sections().empty());
  EXPECT_EQ(PlayState::pathToSm, "assets/sm/smsample");
  PlayState::isSM = false;
  PlayState::sm.reset();
  harness->game->_requestedState = std::make_shared<pxe::PxState>();
}

// Two StepMania songs of one title are two songs: each plays its own
// chart, converted beside its own file, with its own music.
TEST_F(FreeplayTest, StepManiaSongsOfOneTitleEachHaveTheirOwnChart) {
  SKIP_WITHOUT_MIRRORED_TREE();
  std::string twin = TempFile::read(root / "assets" / "sm" / "smsample" / "smsample.sm");
  ASSERT_NE(twin.find("#BPMS:0.000=120.000;"), std::string::npos);
  twin.replace(twin.find("#BPMS:0.000=120.000;"), 20, "#BPMS:0.000=150.000;");
  replaceFile("assets/sm/asample/smsample.sm", twin);
  struct Removed {
    fs::path folder;
    ~Removed() { fs::remove_all(folder); }
  } removed{root / "assets" / "sm" / "asample"};
  auto screen = open();
  const size_t count = FreeplayState::songs.size();
  ASSERT_GE(count, 2u);
  const struct {
    size_t song;
    const char* folder;
    double bpm;
  } rows[] = {{count - 2, "assets/sm/asample", 150}, {count - 1, "assets/sm/smsample", 120}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.folder);
    ASSERT_EQ(FreeplayState::songs[row.song].songName, "smsample");
    ASSERT_EQ(FreeplayState::songs[row.song].path, row.folder);
    const SongData& chart = FreeplayState::chartsOf(row.song)[1];
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart.bpm(), row.bpm);
    EXPECT_TRUE(fs::exists(root / row.folder / "converted.json"));
  }
  EXPECT_NE(FreeplayState::chartsOf(count - 2)[1].sections()[1].sectionNotes().front().strumTime(),
            FreeplayState::chartsOf(count - 1)[1].sections()[1].sectionNotes().front().strumTime());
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
    EXPECT_FALSE(FreeplayState::chartsOf(1)[1].value.isNull());
    if (!c.cutAt) {
      EXPECT_TRUE(full.empty()) << full.front();
    } else {
      ASSERT_EQ(full.size(), 1u);
      EXPECT_NE(full[0].find(c.cutAt), std::string::npos) << full[0];
    }
  }
  // The menu of the full list: a row a song, the selection wrapping round
  // to the last.
  auto screen = open();
  EXPECT_EQ(screen->grpSongs->count(), bound);
  tap(PxKey::UP);
  EXPECT_EQ(FreeplayState::curSelected, static_cast<int>(bound) - 1);
  ASSERT_TRUE(screen->grpSongs->row(bound - 1));
}

// Free play with rows made for every song when it opens, as a list made
// whole would have them: hidden, each gliding to its slot in every update
// the menu's rows have, with the slots the selection gives them.
struct FreeplayWithAllRows : FreeplayState {
  std::shared_ptr<pxe::PxTypedGroup<Alphabet>> all;
  void create() override {
    FreeplayState::create();
    all = std::make_shared<pxe::PxTypedGroup<Alphabet>>();
    all->set_visible(false);
    for (size_t i = 0; i < songs.size(); ++i) {
      auto row = std::make_shared<Alphabet>(0, 30 + 70.0 * static_cast<double>(i), songs[i].songName, true, false);
      row->isMenuItem = true;
      all->add(row);
    }
    slotsFollowTheSelection();
    add(all);
  }
  void slotsFollowTheSelection() {
    for (int32_t i = 0; i < all->length; ++i) all->at(i)->targetY = i - curSelected;
  }
};

// The menu's rows, made or not, stand where the rows of a list made whole
// stand, frame after frame, through moves by one, wraps and jumps (a
// script's changeSelection), while the list flies past and settles: each
// row made stands in its place with its text, each row that could be seen
// is made, the selected one is lit and made, and each row's icon stands by
// it from the frame it is made.
TEST_F(FreeplayTest, RowsStandWhereTheRowsOfAListMadeWholeStand) {
  SKIP_WITHOUT_MIRRORED_TREE();
  std::string list;
  for (int i = 0; i < 60; ++i) list += i % 2 ? "Quarry Clash:dad:2\n" : "calvorne:mirelok:1\n";
  replaceFile("assets/data/freeplaySonglist.txt", list);
  FreeplayState::curSelected = 30;  // the menu opens where it was left
  auto screen = openState(std::make_shared<FreeplayWithAllRows>());
  const auto& songs = FreeplayState::songs;
  ASSERT_EQ(songs.size(), 61u);
  const double height = pxe::PxG::height;
  auto check = [&](const std::string& when) {
    SCOPED_TRACE(when);
    const auto& rows = *screen->grpSongs;
    ASSERT_LE(static_cast<size_t>(rows.length), ListRows::madeAtMost(height));
    for (size_t i = 0; i < songs.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "row " << i);
      const auto whole = screen->all->at(static_cast<int32_t>(i));
      const auto row = rows.row(i);
      // A row's letters and its icon (150 pixels, 30 above the row) may
      // show from 150 above the view to its bottom.
      if (whole->y() > -150 && whole->y() < height) {
        ASSERT_TRUE(row) << "a row that could be seen is made";
      }
      if (static_cast<int>(i) == FreeplayState::curSelected) {
        ASSERT_TRUE(row) << "the selected row is made";
      }
      if (!row) {
        EXPECT_FALSE(screen->iconOf(i));
        continue;
      }
      EXPECT_NEAR(row->x(), whole->x(), 1e-6);
      EXPECT_NEAR(row->y(), whole->y(), 1e-6);
      EXPECT_EQ(row->text, songs[i].songName);
      EXPECT_EQ(row->length(), whole->length());
      const bool selected = static_cast<int>(i) == FreeplayState::curSelected;
      EXPECT_EQ(row->targetY, static_cast<double>(i) - FreeplayState::curSelected);
      EXPECT_DOUBLE_EQ(row->alpha(), selected ? 1 : 0.6);
      const auto icon = screen->iconOf(i);
      ASSERT_TRUE(icon);
      EXPECT_EQ(icon->sprTracker, row);
      EXPECT_DOUBLE_EQ(icon->x(), row->x() + row->width() + 10);
      EXPECT_DOUBLE_EQ(icon->y(), row->y() - 30);
      EXPECT_DOUBLE_EQ(icon->alpha(), selected ? 1 : 0.6);
    }
    ASSERT_EQ(screen->grpIcons->length, rows.length);
    // Drawn in list order, where a row or an icon may overlap the next.
    for (int32_t k = 1; k < rows.length; ++k) {
      EXPECT_LT(rows.at(k - 1)->y(), rows.at(k)->y()) << "rows " << k - 1 << " and " << k << " of the group";
      EXPECT_LT(screen->grpIcons->at(k - 1)->y(), screen->grpIcons->at(k)->y()) << "icons " << k - 1 << " and " << k;
    }
  };
  check("opened");
  struct Move {
    int change;
    int frames;  // after the move
  };
  const Move moves[] = {{0, 3},  {1, 2},   {1, 1},  {-1, 25}, {-31, 1}, {1, 4}, {-1, 30},
                        {20, 2}, {-45, 3}, {7, 40}, {-60, 2}, {1, 2},   {0, 30}};
  for (size_t m = 0; m < std::size(moves); ++m) {
    screen->changeSelection(moves[m].change);
    screen->slotsFollowTheSelection();
    check("move " + std::to_string(m) + ", before its first frame");
    for (int f = 0; f < moves[m].frames; ++f) {
      tick(frameMs);
      check("move " + std::to_string(m) + ", frame " + std::to_string(f));
      if (HasFatalFailure()) return;
    }
  }
}

// However long the list, the rows made stay within their stated bound
// while the menu opens and the selection goes through the whole list, by
// one and round past its end, and the row under the selection is made and
// shows its song.
TEST_F(FreeplayTest, TheRowsMadeStayWithinTheirBoundHoweverLongTheList) {
  SKIP_WITHOUT_MIRRORED_TREE();
  const size_t bound = ListRows::madeAtMost(pxe::PxG::height);
  EXPECT_EQ(bound, 22u) << "a view of 720 pixels and a band of half a view above and below it";
  std::string list;
  for (size_t i = 0; i < FreeplayState::kMaxSongs; ++i) list += i % 2 ? "Quarry Clash:dad:2\n" : "calvorne:mirelok:1\n";
  replaceFile("assets/data/freeplaySonglist.txt", list);
  FreeplayState::curSelected = 700;
  auto screen = open();
  const auto& songs = FreeplayState::songs;
  ASSERT_EQ(songs.size(), FreeplayState::kMaxSongs);
  size_t most = 0;
  auto check = [&] {
    const auto& rows = *screen->grpSongs;
    most = std::max(most, static_cast<size_t>(rows.length));
    ASSERT_LE(static_cast<size_t>(rows.length), bound);
    ASSERT_EQ(screen->grpIcons->length, rows.length);
    const auto row = rows.row(static_cast<size_t>(FreeplayState::curSelected));
    ASSERT_TRUE(row) << FreeplayState::curSelected;
    ASSERT_EQ(row->text, songs[static_cast<size_t>(FreeplayState::curSelected)].songName);
  };
  check();
  for (size_t step = 0; step <= songs.size() + 1; ++step) {
    screen->changeSelection(1);
    check();
    tick(frameMs);
    check();
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(FreeplayState::curSelected, 702) << "round once, and two on";
  EXPECT_GE(most, 10u) << "a screenful is made";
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

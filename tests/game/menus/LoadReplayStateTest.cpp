#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "OverlayFixture.h"
#include "game/chart/Replay.h"
#include "game/chart/Song.h"
#include "game/menus/FreeplayState.h"
#include "game/menus/LoadReplayState.h"
#include "platform/app/Alert.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "pxe/PxG.h"
#include "pxe/text/PxText.h"
#include "support/TempFolder.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;
using pxe::PxKey;

// Replays are read from the copy's own replay folder.
class LoadReplayTest : public MirroredTreeTest {
 protected:
  void writeReplay(const std::string& name, const ReplayData& data) {
    std::ofstream(root / "assets" / "replays" / name, std::ios::binary) << data.toText();
  }
  static ReplayData replayOf(const std::string& song, int diff) {
    ReplayData d;
    d.songName = song;
    d.songDiff = diff;
    d.replayGameVer = Replay::version;
    d.timestamp = "2026-12-01 10:00:00";
    return d;
  }
  std::shared_ptr<LoadReplayState> open() { return openState(std::make_shared<LoadReplayState>()); }
  static std::vector<std::string> rows(const LoadReplayState& s) {
    std::vector<std::string> out;
    for (const auto& row : *s.grpControls->members)
      if (row) out.push_back(row->text);
    return out;
  }
};


TEST_F(LoadReplayTest, RowsListTheNewestFirstWithTheirDetails) {
  SKIP_WITHOUT_MIRRORED_TREE();
  writeReplay("replay-calvorne-time1000.brelReplay", replayOf("calvorne", 2));
  // A song whose name holds "time" is cut at the last "-time".
  writeReplay("replay-overtime-time61000.brelReplay", replayOf("overtime", 0));
  writeReplay("replay-calvorne-time1000x.brelReplay", replayOf("calvorne", 3));
  std::ofstream(root / "assets" / "replays" / "desktop.ini") << "[.ShellClassInfo]";
  auto screen = open();
  EXPECT_EQ(rows(*screen)[0], "replay-overtime- EASY");
  // Equal times keep their listing order; either way both are there.
  const auto r = rows(*screen);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_TRUE((r[1] == "replay-calvorne- HARD" && r[2] == "replay-calvorne- RERI") ||
              (r[2] == "replay-calvorne- HARD" && r[1] == "replay-calvorne- RERI"));
  EXPECT_EQ(r[3], "desktop.ini NORMAL") << "an unreadable file reads as the default record, listed last";
  EXPECT_EQ(screen->poggerDetails->text(),
            "Replay Details - \nDate Created: 2026-12-01 10:00:00\nSong: overtime\nReplay Version: 1.2 (Latest)\n");
  struct Step {
    int key;
    int selected;
  };
  for (const Step s : {Step{PxKey::UP, 3}, Step{PxKey::DOWN, 0}, Step{PxKey::DOWN, 1}}) {
    tap(s.key);
    EXPECT_EQ(screen->curSelected, s.selected);
  }
}

TEST_F(LoadReplayTest, AnEmptyFolderListsNoReplaysAndAcceptDoesNothing) {
  SKIP_WITHOUT_MIRRORED_TREE();
  auto screen = open();
  EXPECT_EQ(rows(*screen), std::vector<std::string>{"No Replays..."});
  tap(PxKey::ENTER);
  EXPECT_EQ(requested(), screen);
  EXPECT_FALSE(PlayState::loadRep);
  EXPECT_TRUE(alerts.empty());
}

TEST_F(LoadReplayTest, AcceptLoadsTheReplayAndItsChart) {
  SKIP_WITHOUT_MIRRORED_TREE();
  writeReplay("replay-calvorne-time1000.brelReplay", replayOf("calvorne", 2));
  open();
  keyDown(PxKey::ENTER);
  tick(frameMs);
  keyUp(PxKey::ENTER);
  EXPECT_TRUE(std::dynamic_pointer_cast<PlayState>(requested()));
  EXPECT_TRUE(alerts.empty()) << alerts.front();
  EXPECT_TRUE(PlayState::loadRep);
  ASSERT_TRUE(PlayState::rep);
  EXPECT_EQ(PlayState::rep->replay.songName, "calvorne");
  EXPECT_EQ(PlayState::SONG.song().empty(), false);
  EXPECT_EQ(PlayState::storyDifficulty, 2);
  EXPECT_EQ(PlayState::storyWeek, 0) << "a song outside the week table";
  EXPECT_FALSE(PlayState::isStoryMode);
  harness->game->_requestedState = std::make_shared<pxe::PxState>();
}

TEST_F(LoadReplayTest, AReplayThatCannotBePlayedLeavesNoReplayBehind) {
  SKIP_WITHOUT_MIRRORED_TREE();
  struct Case {
    const char* name;
    ReplayData data;
    const char* alert;  // empty: none
  };
  ReplayData outdated = replayOf("calvorne", 2);
  outdated.replayGameVer = "1.1";
  ReplayData noChart = replayOf("no such song", 1);
  ReplayData smGone = replayOf("gone", 1);
  smGone.sm = true;
  smGone.chartPath = (root / "assets" / "sm" / "nothing-here" / "converted.json").string();
  ReplayData smUnread = replayOf("not there", 1);
  smUnread.sm = true;
  replaceFile("assets/sm/smsong/converted.json", "{}");
  smUnread.chartPath = "assets/sm/smsong/converted.json";
  const Case cases[] = {
      {"outdated", outdated, ""},
      {"missing chart", noChart, "Replays: Failed to load the song! Does the JSON exist?"},
      {"StepMania folder gone", smGone, "SM Replays: The SM file in this replay does not exist!"},
      {"StepMania file unreadable", smUnread, "SM Replays: Make sure that the SM file is called "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(root / "assets" / "replays")) fs::remove(e.path());
    writeReplay("replay-x-time1000.brelReplay", c.data);
    alerts.clear();
    auto screen = open();
    tap(PxKey::ENTER);
    EXPECT_EQ(requested(), screen) << "the screen stays";
    EXPECT_FALSE(PlayState::loadRep);
    EXPECT_EQ(PlayState::rep, nullptr);
    if (*c.alert) {
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0].rfind(c.alert, 0), 0u) << alerts[0];
    } else {
      EXPECT_TRUE(alerts.empty());
    }
  }
  fs::remove_all(root / "assets" / "sm" / "smsong");
}

// Every open of a file in one folder from the watch's start on, as the
// kernel reports it: reads that leave no other trace.
class OpenWatch {
 public:
  explicit OpenWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) watch_ = ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS);
  }
  ~OpenWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  bool watching() const { return watch_ >= 0; }
  // The names opened or read so far ("" for the folder itself).
  std::vector<std::string> opened() {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        names.emplace_back(event->len ? event->name : "");
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

 private:
  int fd_;
  int watch_ = -1;
};

// StepMania replays on a copy of the tree whose sample song free play has
// converted; a folder outside the tree stands for the rest of the machine.
class StepManiaReplayTest : public LoadReplayTest {
 protected:
  void SetUp() override {
    LoadReplayTest::SetUp();
    if (root.empty()) return;
    // Free play lists (and converts) the one StepMania song of the copy.
    replaceFile("assets/data/freeplaySonglist.txt", "");
  }
  void TearDown() override {
    FreeplayState::songs.clear();
    FreeplayState::songData.clear();
    if (!root.empty()) {
      fs::remove(root / "assets" / "sm" / "linked");
      fs::remove_all(root / "assets" / "sm" / "hostile");
    }
    LoadReplayTest::TearDown();
  }
  // The sample's free-play row, its chart converted as free play does.
  const SongMetadata* sampleRow() {
    FreeplayState::buildSongList();
    for (size_t song = 0; song < FreeplayState::songs.size(); ++song) {
      if (FreeplayState::songs[song].songCharacter != "sm") continue;
      // Converted as when the song is selected.
      FreeplayState::chartsOf(song);
      return &FreeplayState::songs[song];
    }
    return nullptr;
  }
  static ReplayData smReplay(const std::string& chartPath) {
    ReplayData d = replayOf("smsample", 2);
    d.sm = true;
    d.chartPath = chartPath;
    return d;
  }
  // The only replay of the folder (the one written here, when given),
  // chosen on the replay screen.
  std::shared_ptr<LoadReplayState> choose(const ReplayData* data) {
    if (data) {
      for (const auto& e : fs::directory_iterator(root / "assets" / "replays")) fs::remove_all(e.path());
      writeReplay("replay-smsample-time1000.brelReplay", *data);
    }
    alerts.clear();
    auto screen = open();
    tap(PxKey::ENTER);
    return screen;
  }
  std::vector<std::string> linesSince(size_t start) {
    const auto all = slots.loggedLines();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(start, all.size())), all.end()};
  }
  support::TempFolder outside{"replay-outside"};
};

// As the game records a StepMania song's replay, and as an absolute path
// into the tree: the song's own converted chart plays, from its folder.
TEST_F(StepManiaReplayTest, AReplayOfAStepManiaSongPlaysItsConvertedChart) {
  SKIP_WITHOUT_MIRRORED_TREE();
  const SongMetadata* row = sampleRow();
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->path, "assets/sm/smsample");
  const SongData converted = FreeplayState::songData[row->sm->source][2];
  ASSERT_TRUE(converted);

  Replay recorded("");
  ASSERT_TRUE(recorded.SaveReplay({}, {}, {}, {converted, true, row->path, 2}));
  const std::string chartText =
      kit::test::TempDataFolder::read(root / "assets" / "sm" / "smsample" / "converted.json");
  struct Case {
    const char* what;
    std::optional<ReplayData> data;  // none: the replay the game recorded
    std::string chart;               // the converted chart's file, when the case sets it
  };
  std::string atTheBound = chartText;
  atTheBound.resize(Song::MAX_CHART_BYTES, ' ');
  const Case cases[] = {
      {"recorded by the game", std::nullopt, ""},
      {"an absolute path inside the tree",
       smReplay((root / "assets" / "sm" / "smsample" / "converted.json").string()), ""},
      {"a chart as large as a chart may be", smReplay("assets/sm/smsample/converted.json"), atTheBound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.chart.empty()) replaceFile("assets/sm/smsample/converted.json", c.chart);
    PlayState::SONG = SongData();
    PlayState::sm = nullptr;
    choose(c.data ? &*c.data : nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<PlayState>(requested()));
    EXPECT_TRUE(alerts.empty()) << alerts.front();
    EXPECT_TRUE(PlayState::loadRep);
    EXPECT_TRUE(PlayState::isSM);
    EXPECT_EQ(PlayState::pathToSm, "assets/sm/smsample");
    ASSERT_TRUE(PlayState::sm);
    EXPECT_EQ(PlayState::SONG.song(), converted.song());
    EXPECT_EQ(PlayState::SONG.sections().size(), converted.sections().size());
    harness->game->_requestedState = std::make_shared<pxe::PxState>();
    tick(frameMs);
  }
}

// Each chart path a shared replay may bring in place of the one the game
// writes: refused with one line, before anything outside the tree is opened
// (the line is the same whether a file lies there or not); the replay is not
// played and the screen stays.
TEST_F(StepManiaReplayTest, AChartPathOutsideTheSongsFolderIsRefusedAndNothingOutsideIsRead) {
  SKIP_WITHOUT_MIRRORED_TREE();
  ASSERT_NE(sampleRow(), nullptr);
  const fs::path out = outside.path();
  const std::string secret = "{\"song\": {\"song\": \"SECRET-OUTSIDE\"}}";
  std::ofstream(out / "converted.json", std::ios::binary) << secret;
  const fs::path hostile = root / "assets" / "sm" / "hostile";
  const std::string climb = fs::relative(out, root).generic_string();
  const std::string outsideTree = "it lies outside the asset tree";
  const std::string notAChart = "it is not the converted chart of a StepMania song, assets/sm/<song>/converted.json";
  const std::string irregular = "cannot be read: it is not a regular file; the replay is not played";
  const char* missing = "SM Replays: The SM file in this replay does not exist!";
  const char* unread = "Replays: Failed to load the song! Does the JSON exist?";
  auto refused = [](const std::string& path, const std::string& why) {
    return "The replay's chart \"" + kit::logQuote(path) + "\" is refused: " + why + "; the replay is not played";
  };
  struct Row {
    std::string what;
    std::string chartPath;
    std::function<void()> make;
    std::string line;
    const char* alert;
    std::string song = "smsample";
  };
  const std::string overBound = "assets/sm/hostile/converted.json";
  const std::vector<Row> rows = {
      {"an absolute path outside the tree", (out / "converted.json").string(), [] {},
       refused((out / "converted.json").string(), outsideTree), missing},
      {"an absolute path outside the tree to no file", (out / "none.json").string(), [] {},
       refused((out / "none.json").string(), outsideTree), missing},
      {"a device", "/dev/zero", [] {}, refused("/dev/zero", outsideTree), missing},
      {"a climb out of the tree", climb + "/converted.json", [] {},
       refused(climb + "/converted.json", "it climbs out of its folder with \"..\""), missing},
      {"a climb that comes back into the tree", "assets/sm/smsample/../smsample/converted.json", [] {},
       refused("assets/sm/smsample/../smsample/converted.json", "it climbs out of its folder with \"..\""), missing},
      {"the chart of another song", "assets/data/calvorne/calvorne-hard.json", [] {},
       refused("assets/data/calvorne/calvorne-hard.json", notAChart), missing},
      {"a file of the tree's root", "converted.json", [] {}, refused("converted.json", notAChart), missing},
      {"a folder deeper in the songs' folder", "assets/sm/smsample/x/converted.json", [] {},
       refused("assets/sm/smsample/x/converted.json", notAChart), missing},
      {"a folder name holding a control character", "assets/sm/sm\nsample/converted.json", [] {},
       refused("assets/sm/sm\nsample/converted.json", notAChart), missing},
      {"no chart named", "", [] {}, refused("", "the replay names none"), missing},
      {"a song folder linked out of the tree", "assets/sm/linked/converted.json",
       [&] { fs::create_directory_symlink(out, root / "assets" / "sm" / "linked"); },
       "asset id refused, it leads outside the asset folder: assets/sm/linked", missing},
      {"a chart linked out of the tree", "assets/sm/hostile/converted.json",
       [&] {
         fs::create_directories(hostile);
         fs::create_symlink(out / "converted.json", hostile / "converted.json");
       },
       "asset id refused, it leads outside the asset folder: assets/sm/hostile/converted.json", unread},
      {"a chart linked to a device", "assets/sm/hostile/converted.json",
       [&] {
         fs::create_directories(hostile);
         fs::create_symlink("/dev/zero", hostile / "converted.json");
       },
       "asset id refused, it leads outside the asset folder: assets/sm/hostile/converted.json", unread},
      {"a chart that is a pipe", "assets/sm/hostile/converted.json",
       [&] {
         fs::create_directories(hostile);
         ASSERT_EQ(::mkfifo((hostile / "converted.json").c_str(), 0600), 0);
       },
       "The replay's chart assets/sm/hostile/converted.json " + irregular, unread},
      {"a chart that is a folder", "assets/sm/hostile/converted.json",
       [&] { fs::create_directories(hostile / "converted.json"); },
       "The replay's chart assets/sm/hostile/converted.json " + irregular, unread},
      {"a chart one byte past the bound", overBound,
       [&] {
         replaceFile("assets/sm/hostile/converted.json", "{}");
         fs::resize_file(hostile / "converted.json", Song::MAX_CHART_BYTES + 1);
       },
       "The replay's chart assets/sm/hostile/converted.json cannot be read: it is larger than " +
           std::to_string(Song::MAX_CHART_BYTES) + " bytes; the replay is not played",
       unread},
      {"a song name that leads to another folder's file", "assets/sm/smsample/converted.json", [] {},
       "The replay's song \"../smsample/smsample\" names no StepMania file of assets/sm/smsample: it holds a path "
       "separator",
       "SM Replays: Make sure that the SM file is called assets/sm/smsample/../smsample/smsample.sm!\nAs I couldn't "
       "read it.",
       "../smsample/smsample"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(root / "assets" / "sm" / "linked");
    fs::remove_all(hostile);
    row.make();
    OpenWatch watch(out);
    ASSERT_TRUE(watch.watching()) << std::strerror(errno);
    const size_t start = slots.loggedLines().size();
    ReplayData data = smReplay(row.chartPath);
    data.songName = row.song;
    auto screen = choose(&data);
    EXPECT_EQ(requested(), screen) << "the screen stays";
    EXPECT_FALSE(PlayState::loadRep);
    EXPECT_EQ(PlayState::rep, nullptr);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], row.alert);
    // The screen's own lines (the replay listed and read) and the alert's
    // aside, the one line of the refusal.
    std::vector<std::string> said;
    for (const std::string& line : linesSince(start))
      if (line.rfind("alert: ", 0) != 0) said.push_back(line);
    EXPECT_EQ(said, std::vector<std::string>{row.line});
    EXPECT_EQ(watch.opened(), std::vector<std::string>{}) << "a file outside the tree was opened";
  }
}

// The menu reads each replay's header once, when it opens, and nothing as
// the selection moves; the whole replay only when it is played. A replay
// whose header reads but whose record is refused is listed, and accepting
// it says so and leaves no replay behind.
TEST_F(LoadReplayTest, EachHeaderIsReadOnceAndTheWholeReplayOnlyWhenPlayed) {
  SKIP_WITHOUT_MIRRORED_TREE();
  const fs::path folder = root / "assets" / "replays";
  ReplayData refused = replayOf("calvorne", 2);
  refused.sf = 2147483647;
  writeReplay("replay-calvorne-time3000.brelReplay", refused);
  writeReplay("replay-calvorne-time2000.brelReplay", replayOf("calvorne", 1));
  writeReplay("replay-calvorne-time1000.brelReplay", replayOf("calvorne", 0));
  OpenWatch watch(folder);
  ASSERT_TRUE(watch.watching());
  auto screen = open();
  auto opens = [&] {
    std::map<std::string, int> count;
    for (const auto& name : watch.opened()) ++count[name];
    count.erase("");
    return count;
  };
  using Opens = std::map<std::string, int>;
  // Each opened once (an open shows as one event, its reads as others).
  const auto first = opens();
  for (const char* name : {"replay-calvorne-time3000.brelReplay", "replay-calvorne-time2000.brelReplay",
                           "replay-calvorne-time1000.brelReplay"})
    EXPECT_GE(first.count(name), 1u) << name;
  EXPECT_EQ(rows(*screen), (std::vector<std::string>{"replay-calvorne- HARD", "replay-calvorne- NORMAL",
                                                     "replay-calvorne- EASY"}));
  for (int key : {PxKey::DOWN, PxKey::DOWN, PxKey::UP, PxKey::UP}) tap(key);
  EXPECT_EQ(opens(), Opens{}) << "moving reads nothing";
  EXPECT_NE(screen->poggerDetails->text().find("Song: calvorne"), std::string::npos);

  alerts.clear();
  const size_t before = slots.loggedLines().size();
  tap(PxKey::ENTER);
  EXPECT_EQ(requested(), screen) << "the screen stays";
  EXPECT_EQ(PlayState::rep, nullptr);
  EXPECT_FALSE(PlayState::loadRep);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].rfind("Replays: This replay cannot be read!", 0), 0u) << alerts[0];
  const auto lines = slots.loggedLines();
  // The reader's line, then the alert's.
  ASSERT_EQ(lines.size(), before + 2) << lines.back();
  EXPECT_NE(lines[before].find("replay-calvorne-time3000.brelReplay"), std::string::npos) << lines[before];
  EXPECT_NE(lines[before].find("safe frames 2147483647 is not a whole number from 1 to 20"), std::string::npos)
      << lines[before];
  EXPECT_GE(opens().count("replay-calvorne-time3000.brelReplay"), 1u) << "read whole to be played";

  tap(PxKey::DOWN);
  EXPECT_EQ(opens(), Opens{});
  tap(PxKey::ENTER);
  EXPECT_TRUE(std::dynamic_pointer_cast<PlayState>(requested()));
  ASSERT_TRUE(PlayState::rep);
  EXPECT_EQ(PlayState::rep->replay.songDiff, 1);
  harness->game->_requestedState = std::make_shared<pxe::PxState>();
}

// The lines logged since `from` that hold `text`.
std::vector<std::string> linesWith(const std::vector<std::string>& lines, size_t from, const std::string& text) {
  std::vector<std::string> found;
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) found.push_back(lines[i]);
  return found;
}

// The menu lists its bound of replays, the newest, and says in one line
// how many older ones it leaves out; each listed has its header, and the
// last one listed can be reached and shown.
TEST_F(LoadReplayTest, TheMenuListsItsBoundOfReplaysNewestFirstWithOneLine) {
  SKIP_WITHOUT_MIRRORED_TREE();
  const size_t bound = LoadReplayState::kMaxListed;
  const fs::path folder = root / "assets" / "replays";
  for (const size_t count : {bound, bound + 1}) {
    SCOPED_TRACE(testing::Message() << count << " replays");
    for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
    // Written oldest first, each a second after the one before, of the
    // three difficulties in turn.
    for (size_t i = 0; i < count; ++i)
      writeReplay(Replay::fileName("calvorne", 1000 * static_cast<int64_t>(i + 1)),
                  replayOf("calvorne", static_cast<int>(i % 3)));
    const size_t logStart = slots.loggedLines().size();
    auto screen = open();
    const auto left = linesWith(slots.loggedLines(), logStart, "The replay menu lists the newest");
    ASSERT_EQ(screen->actualNames.size(), bound);
    ASSERT_EQ(screen->headers.size(), bound);
    ASSERT_EQ(screen->grpControls->count(), bound);
    auto written = [](size_t n) { return Replay::fileName("calvorne", 1000 * static_cast<int64_t>(n)); };
    EXPECT_EQ(screen->actualNames.front(), written(count));
    EXPECT_EQ(screen->actualNames.back(), written(count - bound + 1));
    for (size_t k = 0; k < bound; ++k)
      ASSERT_EQ(screen->headers[k].songDiff, static_cast<int>((count - 1 - k) % 3)) << k;
    if (count == bound) {
      EXPECT_TRUE(left.empty()) << left.front();
    } else {
      ASSERT_EQ(left.size(), 1u);
      EXPECT_NE(left[0].find("newest 500 of 501 replays: the 1 older ones are left out"), std::string::npos) << left[0];
    }
    tap(PxKey::UP);
    EXPECT_EQ(screen->curSelected, static_cast<int>(bound) - 1);
    const auto last = screen->grpControls->row(bound - 1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text, screen->controlsStrings.back());
    EXPECT_LE(static_cast<size_t>(screen->grpControls->length), ListRows::madeAtMost(pxe::PxG::height));
  }
}

// The folder walk stops at its bound of entries, with one line naming the
// folder; a folder of as many entries as the bound is walked whole. The
// entries are a few bytes each, none a replay: only the listing is read.
TEST_F(LoadReplayTest, TheFolderWalkStopsAtItsBoundOfEntriesWithOneLine) {
  SKIP_WITHOUT_MIRRORED_TREE();
  const size_t bound = LoadReplayState::kMaxEntries;
  const fs::path folder = root / "assets" / "replays";
  size_t made = 0;
  for (const size_t count : {bound, bound + 1}) {
    SCOPED_TRACE(testing::Message() << count << " entries");
    for (; made < count; ++made) std::ofstream(folder / ("entry" + std::to_string(made))) << "x";
    const size_t logStart = slots.loggedLines().size();
    const auto names = LoadReplayState::listedNames();
    const auto lines = slots.loggedLines();
    EXPECT_EQ(names.size(), LoadReplayState::kMaxListed);
    const auto walk = linesWith(lines, logStart, "entries: the menu looks at the first 10000 only");
    const auto left = linesWith(lines, logStart, "The replay menu lists the newest");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].find("of 10000 replays"), std::string::npos) << left[0];
    if (count == bound) {
      EXPECT_TRUE(walk.empty()) << walk.front();
    } else {
      ASSERT_EQ(walk.size(), 1u);
      EXPECT_NE(walk[0].find(Replay::folder().string()), std::string::npos) << walk[0];
    }
  }
}

TEST_F(LoadReplayTest, BackLeadsToTheOptions) {
  SKIP_WITHOUT_MIRRORED_TREE();
  open();
  keyDown(PxKey::ESCAPE);
  tick(frameMs);
  keyUp(PxKey::ESCAPE);
  ASSERT_TRUE(requested());
  EXPECT_EQ(requested()->classInfo().name(), "game.settings.OptionsMenu");
  harness->game->_requestedState = std::make_shared<pxe::PxState>();
}

TEST_F(LoadReplayTest, AReplayPlaysBackToTheSameJudgements) {
  SKIP_WITHOUT_MIRRORED_TREE();
  constexpr int kLaneKeys[4] = {PxKey::LEFT, PxKey::DOWN, PxKey::UP, PxKey::RIGHT};
  const std::vector<ChartNote> chart = {{1000, 0}, {1500, 1}, {2000, 2}, {2500, 3}, {3000, 0}, {3500, 1}};
  auto clear = [] {
    PlayState::sicks = PlayState::goods = PlayState::bads = PlayState::shits = PlayState::misses = 0;
    PlayState::highestCombo = 0;
  };

  // The player's own play: sick, good, bad, shit (early), the fifth note
  // left to pass, the last a little late.
  clear();
  auto first = play(chart, 4500);
  const std::pair<double, int> presses[] = {{1000, 0}, {1570, 1}, {2110, 2}, {2350, 3}, {3530, 1}};
  for (const auto& [at, lane] : presses) {
    runTo(at);
    keyDown(kLaneKeys[lane]);
    tick(frameMs);
    keyUp(kLaneKeys[lane]);
  }
  runTo(5000);
  ASSERT_FALSE(first->saveNotes.empty());

  // The song's own end wrote its replay; the list is to hold only the one
  // made here.
  fs::remove_all(root / "assets" / "replays");
  fs::create_directories(root / "assets" / "replays");
  ReplayData record = replayOf("calvorne", 2);
  record.songNotes = first->saveNotes;
  record.songJudgements = first->saveJudge;
  writeReplay("replay-calvorne-time1000.brelReplay", record);
  harness->game->_requestedState = std::make_shared<pxe::PxState>();
  tick(frameMs);

  // Loaded through the list, then played back with no key pressed.
  open();
  keyDown(PxKey::ENTER);
  tick(frameMs);
  keyUp(PxKey::ENTER);
  ASSERT_TRUE(std::dynamic_pointer_cast<PlayState>(requested()));
  ASSERT_TRUE(PlayState::loadRep);
  ASSERT_TRUE(PlayState::rep);
  EXPECT_EQ(PlayState::rep->replay.songNotes, first->saveNotes);
  clear();
  ended = false;
  // What the play screen's creation sets for a replay (this test screen
  // skips that creation to play its own chart).
  PlayStateChangeables::useDownscroll = PlayState::rep->replay.isDownscroll;
  PlayStateChangeables::safeFrames = PlayState::rep->replay.sf;
  PlayStateChangeables::botPlay = true;
  auto again = play(chart, 4500);
  // Every note of the song, held past its removal.
  auto notes = again->unspawnNotes;
  for (const auto& n : *again->notes->members)
    if (n) notes.push_back(n);
  runTo(5000);
  // Each note takes the judgement the replay recorded for it; the one the
  // player let pass is left alone as a miss.
  ASSERT_EQ(first->saveNotes.size(), first->saveJudge.size());
  for (size_t i = 0; i < first->saveNotes.size(); ++i) {
    const double time = first->saveNotes[i][0];
    SCOPED_TRACE(time);
    auto note = std::find_if(notes.begin(), notes.end(), [&](const auto& n) { return n->strumTime == time; });
    ASSERT_NE(note, notes.end());
    EXPECT_EQ((*note)->rating, first->saveJudge[i]);
  }
  EXPECT_NE(std::find(first->saveJudge.begin(), first->saveJudge.end(), "miss"), first->saveJudge.end());
}

}  // namespace
}  // namespace game::test

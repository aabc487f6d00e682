#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "OverlayFixture.h"
#include "game/chart/ChartLimits.h"
#include "game/chart/Song.h"
#include "game/chart/smTools/SMFile.h"
#include "game/menus/FreeplayState.h"
#include "game/menus/SongLaunch.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "game/shell/Paths.h"
#include "platform/core/Log.h"
#include "support/WriteWatch.h"

// Song lists, StepMania folders and song tracks as a download may bring
// them: each is refused with a line that names it, and the game goes on.

namespace game::test {
namespace {

bool anyLineHas(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

std::vector<std::string> listedNames() {
  std::vector<std::string> names;
  for (const auto& song : FreeplayState::songs) names.push_back(song.songName);
  return names;
}

class HostileSongFilesTest : public MirroredTreeTest {
 protected:
  void SetUp() override {
    MirroredTreeTest::SetUp();
    if (root.empty()) return;
    FreeplayState::curSelected = 0;
    FreeplayState::curDifficulty = 1;
    outside = mirror / "outside";
    fs::create_directories(outside);
    fs::remove(root / "assets" / "sm" / "smsample" / "converted.json");
  }
  void TearDown() override {
    clean();
    if (!outside.empty()) fs::remove_all(outside);
    MirroredTreeTest::TearDown();
  }
  // What a row made goes, so that the next row starts from the copy alone.
  void clean() {
    FreeplayState::songs.clear();
    FreeplayState::songData.clear();
    if (root.empty()) return;
    fs::remove(root / "assets" / "sm" / "linked");
    fs::remove_all(root / "assets" / "sm" / "hostile");
    fs::remove(root / "assets" / "sm" / "smsample" / "converted.json");
    for (const auto& entry : fs::directory_iterator(outside)) fs::remove_all(entry.path());
  }
  std::vector<std::string> outsideFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(outside)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The tree's StepMania sample converted to a chart, as free play does.
  void convertSample(std::shared_ptr<SMFile>& sample, std::optional<std::string>& converted) {
    sample = SMFile::loadFile("assets/sm/smsample/smsample.sm");
    ASSERT_TRUE(sample);
    converted = sample->convertToQVX(slots.file("converted.json").string());
    ASSERT_TRUE(converted);
  }
  // A StepMania song folder of the copy holding the tree's sample under
  // another music name.
  void hostileSmFolder(const std::string& music) {
    std::string text = TempText::read(root / "assets" / "sm" / "smsample" / "smsample.sm");
    const size_t at = text.find("#MUSIC:");
    text.replace(at, text.find(';', at) - at, "#MUSIC:" + music);
    replaceFile("assets/sm/hostile/hostile.sm", text);
  }
  struct TempText {
    static std::string read(const fs::path& p) {
      std::ifstream in(p, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }
  };
  fs::path outside;
};

// Each row makes one hostile entry beside a good song; building the list
// logs the row's line, keeps the good song and leaves the outside folder
// as it was.
TEST_F(HostileSongFilesTest, FreePlaySkipsWhatItCannotReadSafelyAndListsTheRest) {
  SKIP_WITHOUT_MIRRORED_TREE();
  const std::string longName(300, 'a');
  struct Row {
    const char* what;
    std::function<void()> make;
    std::string message;
    std::vector<std::string> listed;
    bool nothingConverted = false;  // no converted chart beside the hostile file
  };
  const std::string smOutside = TempText::read(root / "assets" / "sm" / "smsample" / "smsample.sm");
  auto list = [&](const std::string& entry) {
    replaceFile("assets/data/freeplaySonglist.txt", "calvorne:mirelok:1\n" + entry + "\n");
  };
  std::vector<Row> rows = {
      {"a 300-character song name", [&] { list(longName + ":dad:1"); },
       "Free play skips the song \"" + std::string(kit::kLogQuoteBytes, 'a') + "... (300 bytes)\" of the song list: it is longer",
       {"calvorne", "smsample"}},
      {"a name climbing out of the tree", [&] { list("../../../../etc:dad:1"); }, "it holds a path separator",
       {"calvorne", "smsample"}},
      {"an absolute name", [&] { list("/etc:dad:1"); }, "it holds a path separator", {"calvorne", "smsample"}},
      {"a name holding NUL", [&] { list(std::string("calv\0orne:dad:1", 15)); }, "it holds a NUL character",
       {"calvorne", "smsample"}},
      {"a StepMania folder linked out of the tree",
       [&] {
         list("");
         std::ofstream(outside / "x y.sm", std::ios::binary) << smOutside;
         fs::create_directory_symlink(outside, root / "assets" / "sm" / "linked");
       },
       "leads outside the asset folder: assets/sm/linked", {"calvorne", "smsample"}},
      {"a StepMania file linked out of the tree",
       [&] {
         list("");
         std::ofstream(outside / "x y.sm", std::ios::binary) << smOutside;
         fs::create_directories(root / "assets" / "sm" / "hostile");
         fs::create_symlink(outside / "x y.sm", root / "assets" / "sm" / "hostile" / "x y.sm");
       },
       "leads outside the asset folder: assets/sm/hostile/x y.sm", {"calvorne", "smsample"}},
      {"a StepMania file that is a pipe",
       [&] {
         list("");
         fs::create_directories(root / "assets" / "sm" / "hostile");
         ASSERT_EQ(::mkfifo((root / "assets" / "sm" / "hostile" / "pipe.sm").c_str(), 0600), 0);
       },
       "assets/sm/hostile/pipe.sm could not be read: it is not a regular file", {"calvorne", "smsample"}},
      {"a StepMania file past its size limit",
       [&] {
         list("");
         replaceFile("assets/sm/hostile/huge.sm", smOutside);
         fs::resize_file(root / "assets" / "sm" / "hostile" / "huge.sm", SMFile::MAX_BYTES + 1);
       },
       "assets/sm/hostile/huge.sm could not be read: it is larger than 8388608 bytes", {"calvorne", "smsample"}},
      {"a converted chart linked out of the tree",
       [&] {
         list("");
         hostileSmFolder("smsample.ogg");
         std::ofstream(outside / "converted.json") << "{}";
         fs::create_symlink(outside / "converted.json", root / "assets" / "sm" / "hostile" / "converted.json");
       },
       "leads outside the asset folder: assets/sm/hostile/converted.json", {"calvorne", "smsample"}},
  };
  // The StepMania sample's header with rows of another chart.
  auto smWithBody = [&](const std::string& body) {
    const std::string mark = "0,0,0,0,0:\n";
    replaceFile("assets/sm/hostile/hostile.sm", smOutside.substr(0, smOutside.find(mark) + mark.size()) + body);
  };
  const std::string headerOnly = smOutside.substr(0, smOutside.find("0,0,0,0,0:\n") + 11);
  auto rowsOf = [](size_t count, const std::string& row) {
    std::string body;
    for (size_t r = 0; r < count; ++r) body += (r && r % SMFile::MAX_ROWS_PER_MEASURE == 0 ? ",\n" : "") + row + "\n";
    return body + ";\n";
  };
  const std::vector<Row> smRows = {
      {"a StepMania row past its columns",
       [&] {
         list("");
         smWithBody("1000\n01000\n0010\n;\n");
       },
       "assets/sm/hostile/hostile.sm, line 14 (measure 1): the row \"01000\" has 5 columns; a dance-single row has 4",
       {"calvorne", "smsample"}, true},
      {"a StepMania measure of 193 rows",
       [&] {
         list("");
         smWithBody(std::string("1000\n") + [] {
           std::string rows;
           for (size_t r = 0; r < SMFile::MAX_ROWS_PER_MEASURE; ++r) rows += "0000\n";
           return rows;
         }() + ";\n");
       },
       "(measure 1): the measure has 193 rows; a measure has at most 192", {"calvorne", "smsample"}, true},
      {"one StepMania row as long as the file may be",
       [&] {
         list("");
         smWithBody(std::string(SMFile::MAX_BYTES - headerOnly.size() - 3, '1') + "\n;\n");
       },
       "assets/sm/hostile/hostile.sm, line 13 (measure 1): the row \"" + std::string(40, '1') + "... (" +
           std::to_string(SMFile::MAX_BYTES - headerOnly.size() - 3) + " bytes)\" has",
       {"calvorne", "smsample"}, true},
      {"a StepMania chart whose converted chart passes the cap",
       [&] {
         list("");
         // Four notes in five bytes: a quarter of the file's cap holds a
         // million of them, which no chart of the cap can.
         smWithBody(rowsOf(Song::MAX_CHART_BYTES / 32, "1111"));
       },
       "assets/sm/hostile/hostile.sm: at measure ", {"calvorne", "smsample"}, true},
  };
  for (const Row& row : smRows) rows.push_back(row);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    clean();
    row.make();
    const auto before = outsideFiles();
    const size_t logStart = slots.loggedLines().size();
    FreeplayState::buildSongList();
    // Each song selected in turn: a StepMania song is converted then.
    for (size_t song = 0; song < FreeplayState::songs.size(); ++song) FreeplayState::chartsOf(song);
    const auto all = slots.loggedLines();
    const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(logStart), all.end());
    EXPECT_TRUE(anyLineHas(lines, row.message)) << joined(lines);
    // The menu opened again lists what is left (a song refused when it was
    // converted is no longer listed).
    FreeplayState::buildSongList();
    EXPECT_EQ(listedNames(), row.listed);
    EXPECT_EQ(outsideFiles(), before) << "nothing renamed or written outside the tree";
    if (fs::exists(outside / "converted.json")) { EXPECT_EQ(TempText::read(outside / "converted.json"), "{}"); }
    if (row.nothingConverted) { EXPECT_FALSE(fs::exists(root / "assets" / "sm" / "hostile" / "converted.json")); }
  }
}

// A StepMania song whose music names a file outside its folder lists and
// plays its preview in silence, with one line; the menu still moves. One
// whose music is no Ogg file at all is refused by the reader, with one line,
// and not listed.
TEST_F(HostileSongFilesTest, AStepManiaMusicOutsideItsFolderIsNeverOpened) {
  SKIP_WITHOUT_MIRRORED_TREE();
  replaceFile("assets/data/freeplaySonglist.txt", "calvorne:mirelok:1\n");
  const std::string notOgg = "The music MUST be an OGG File";
  struct Case {
    const char* music;
    bool listed;
    std::string line;
  };
  const Case cases[] = {
      {"/dev/zero", false, notOgg},
      {"/etc/hostname", false, notOgg},
      {"../../../../../etc/hostname", false, notOgg},
      {"/dev/zero.ogg", true, "is refused: it is an absolute path"},
      {"/etc/hostname.ogg", true, "is refused: it is an absolute path"},
      {"../../../../../etc/hostname.ogg", true, "is refused: it leads out of the song's folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    clean();
    hostileSmFolder(c.music);
    const size_t logStart = slots.loggedLines().size();
    auto screen = openState(std::make_shared<FreeplayState>());
    if (!c.listed) {
      EXPECT_EQ(listedNames(), (std::vector<std::string>{"calvorne", "smsample"}));
      EXPECT_FALSE(fs::exists(root / "assets" / "sm" / "hostile" / "converted.json"));
    } else {
      // The hostile folder sorts before the tree's own sample.
      ASSERT_EQ(listedNames(), (std::vector<std::string>{"calvorne", "smsample", "smsample"}));
      ASSERT_EQ(FreeplayState::songs[1].path, "assets/sm/hostile");
    }
    tap(pxe::PxKey::DOWN);
    EXPECT_EQ(FreeplayState::curSelected, 1);
    const auto all = slots.loggedLines();
    const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(logStart), all.end());
    const std::string line =
        c.listed ? std::string("The music \"") + c.music + "\" of the StepMania song in assets/sm/hostile " + c.line : c.line;
    EXPECT_TRUE(anyLineHas(lines, line)) << joined(lines);
    tap(pxe::PxKey::UP);
    EXPECT_EQ(FreeplayState::curSelected, 0);
  }
}

// The play screen with a song whose music cannot be loaded: one line says
// so, and the song runs on the game's clock to the end of its chart and
// leaves, as a song with music does.
TEST_F(HostileSongFilesTest, ASongWithoutMusicPlaysInSilenceToItsEnd) {
  SKIP_WITHOUT_MIRRORED_TREE();
  playByBot();
  frameMs = 50;
  std::shared_ptr<SMFile> sample;
  std::optional<std::string> converted;
  ASSERT_NO_FATAL_FAILURE(convertSample(sample, converted));
  const std::string damagedOgg = TempText::read(fs::path(std::getenv("PXE_SOURCE_DIR")) / "tests" / "fixtures" /
                                                "bad-inputs" / "ogg-open-fails-leaks-8-bytes.ogg");
  struct Row {
    const char* what;
    std::string song;
    std::function<void()> make;
    std::string musicShown;
    bool sm = false;
  };
  const std::vector<Row> rows = {
      {"no Inst.ogg", "silentsong", [] {}, "songs:assets/songs/silentsong/Inst.ogg"},
      {"an unreadable Inst.ogg", "damagedsong",
       [&] { replaceFile("assets/songs/damagedsong/Inst.ogg", damagedOgg); },
       "songs:assets/songs/damagedsong/Inst.ogg"},
      // A name that names no folder has no tracks at all.
      {"a song name leading out of the tree", "../../../outside", [] {}, "(none)"},
      {"a 300-character song name", std::string(300, 'b'), [] {}, "(none)"},
      {"a song name holding NUL", std::string("nul\0song", 8), [] {}, "(none)"},
      {"a StepMania music outside its folder", "smsample", [] {}, "(none)", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ended = false;
    row.make();
    PlayState::SONG = Song::loadFromJsonRAW(*converted);
    PlayState::SONG.set("song", row.song);
    PlayState::isSM = row.sm;
    if (PlayState::isSM) {
      PlayState::sm = std::make_shared<SMFile>(sample->_fileData);
      PlayState::sm->header->MUSIC = "/dev/zero";
      PlayState::pathToSm = "assets/sm/smsample";
    }
    const size_t logStart = slots.loggedLines().size();
    auto screen = openHidden(std::make_shared<PlayState>());
    EXPECT_TRUE(screen->silentSong);
    const auto all = slots.loggedLines();
    const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(logStart), all.end());
    EXPECT_TRUE(anyLineHas(lines, "could not be loaded: the song plays in silence")) << joined(lines);
    EXPECT_TRUE(anyLineHas(lines, row.musicShown)) << joined(lines);
    const double end = screen->songEndMs();
    double lastNote = 0;
    for (const SectionData& section : PlayState::SONG.sections())
      for (const NoteEntry& note : section.sectionNotes()) lastNote = std::max(lastNote, note.strumTime());
    EXPECT_GE(end, lastNote + 1000) << "the last note passes before the song ends";
    EXPECT_LT(end, 60000);

    // Coming back from a pause takes no position from a music that is not
    // there: the clock stays where it stands.
    runTo(3000);
    const double position = Conductor::songPosition;
    screen->resyncVocals();
    EXPECT_EQ(Conductor::songPosition, position);

    runTo(end + 1000);
    EXPECT_TRUE(ended) << "the song did not end, " << whereThePlayStands();
    EXPECT_EQ(PlayState::sicks + PlayState::goods + PlayState::bads + PlayState::shits, 6) << "every note came by; misses " << PlayState::misses;
    PlayState::sicks = PlayState::goods = PlayState::bads = PlayState::shits = 0;
  }
  PlayState::sm.reset();
  PlayState::isSM = false;
}

// A StepMania song's music plays looped; its end still ends the song once
// (here a note past the music keeps the song going until the music ends),
// and the track does not start again behind the next screen.
TEST_F(HostileSongFilesTest, AStepManiaSongsMusicLoopsAndItsEndEndsTheSong) {
  SKIP_WITHOUT_MIRRORED_TREE();
  playByBot();
  frameMs = 50;
  std::shared_ptr<SMFile> sample;
  std::optional<std::string> converted;
  ASSERT_NO_FATAL_FAILURE(convertSample(sample, converted));
  PlayState::SONG = Song::loadFromJsonRAW(*converted);
  SectionData late(kit::Value::map());
  late.set("sectionNotes", kit::Value::array());
  late.set("mustHitSection", true);
  late.addNote(NoteEntry(kit::Value(kit::ValueArray{30000.0, 0, 0, 0, 60.0})));
  PlayState::SONG.addSection(late);
  PlayState::isSM = true;
  PlayState::sm = sample;
  PlayState::pathToSm = "assets/sm/smsample";
  auto screen = openHidden(std::make_shared<PlayState>());
  auto music = pxe::PxG::sound->music;
  EXPECT_FALSE(screen->silentSong);
  EXPECT_TRUE(music->looped);
  EXPECT_NEAR(screen->songLength, 8, 0.1);
  runTo(screen->songEndMs() + 2000);
  EXPECT_TRUE(ended) << whereThePlayStands();
  EXPECT_FALSE(screen->unspawnNotes.empty()) << "the music's end, not the notes', ended the song";
  EXPECT_FALSE(music->playing()) << "the ended song's music plays on";
  PlayState::sm.reset();
  PlayState::isSM = false;
}

// A song's chart in the song's own folder, as the menus start it: one with
// numbers out of range stays on the menu with its line; one the reader
// takes (perhaps without some notes) plays on the game's clock to its end
// within a bound of game time, judging every note it kept, whatever its
// holds, its tempo or its music (a track cut short ends before the last).
TEST_F(HostileSongFilesTest, HostileChartNumbersEndOnTheMenuOrAtTheSongsEnd) {
  SKIP_WITHOUT_MIRRORED_TREE();
  playByBot();
  frameMs = 50;
  const std::string fullTrack = TempText::read(root / "assets" / "songs" / "gastrel" / "Inst.ogg");
  auto chart = [](const std::string& song, const std::string& notes) {
    return R"({"song": {"song": "hostile", )" + song + R"(, "notes": [{"lengthInSteps": 16, "mustHitSection": true, )"
           R"("sectionNotes": [)" + notes + "]}]}}";
  };
  auto many = [](const std::string& note, size_t count) {
    std::string all;
    for (size_t i = 0; i < count; ++i) all += (i ? ", " : "") + note;
    return all;
  };
  const std::string tempo = R"("bpm": 120, "speed": 2)";
  const std::string twoNotes = "[1000, 0, 0], [2000, 1, 0]";
  struct Row {
    const char* what;
    std::string chart;
    std::function<void()> make;  // beside the chart
    std::string message;         // a part of a line logged
    bool plays;
    double endsBy;  // the song's end on its clock, at the latest (ms)
  };
  const std::vector<Row> rows = {
      {"the reference chart", chart(tempo, twoNotes), [] {}, "plays in silence", true, 3000},
      {"tempo 0", chart(R"("bpm": 0)", twoNotes), [] {}, "tempo 0 is not a number", false, 0},
      {"a negative tempo", chart(R"("bpm": -120)", twoNotes), [] {}, "tempo -120 is not", false, 0},
      {"a vanishing tempo", chart(R"("bpm": 1e-300)", twoNotes), [] {}, "tempo 1e-300 is not", false, 0},
      {"a tempo as a text", chart(R"("bpm": "NaN")", twoNotes), [] {}, "tempo \"NaN\" is not", false, 0},
      {"a note at 1e300 ms", chart(tempo, twoNotes + ", [1e300, 2, 0]"), [] {}, "note time 1e+300", true, 3000},
      {"a hold of 1e9 ms", chart(tempo, twoNotes + ", [2500, 2, 1e9]"), [] {}, "hold length 1000000000", true, 3000},
      {"a hold at its longest", chart(tempo, "[1000, 0, 60000]"), [] {}, "plays in silence", true, 62000},
      {"one note too many", chart(tempo, many("[1000, 0, 0]", chartlimits::kMaxNotes + 1)), [] {},
       "10001 notes, more than the 10000", false, 0},
      {"an offset file at its latest", chart(tempo, "[11000, 0, 0], [12000, 1, 0]"),
       [&] { replaceFile("assets/data/hostile/10000.offset", ""); }, "plays in silence", true, 3000},
      {"an offset file at its earliest", chart(tempo, twoNotes),
       [&] { replaceFile("assets/data/hostile/-10000.offset", ""); }, "plays in silence", true, 13000},
      {"an offset file moving notes before the start", chart(tempo, twoNotes),
       [&] { replaceFile("assets/data/hostile/10000.offset", ""); },
       "(10000 ms of its offset file, 0 ms of the offset setting) move 2 notes before its start", true, 1500},
      {"an offset file past its latest", chart(tempo, twoNotes),
       [&] { replaceFile("assets/data/hostile/10000.001.offset", ""); },
       "the offset file \"assets/data/hostile/10000.001.offset\" names the offset 10000.001, not a number from "
       "-10000 to 10000 ms",
       true, 3000},
      {"an offset file past its earliest", chart(tempo, "[11000, 0, 0], [12000, 1, 0]"),
       [&] { replaceFile("assets/data/hostile/-10000.001.offset", ""); }, "names the offset -10000.001", true, 13000},
      {"an offset file of -1e300",
       chart(tempo, twoNotes), [&] { replaceFile("assets/data/hostile/-1e300.offset", ""); },
       "names the offset -1e+300, not a number from -10000 to 10000 ms", true, 3000},
      {"music cut short",
       chart(tempo, twoNotes + ", [20000, 2, 0]"),
       [&] { replaceFile("assets/songs/hostile/Inst.ogg", fullTrack.substr(0, fullTrack.size() / 4)); },
       "before the chart's last note at 20 s: the song plays on in silence", true, 21500},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ended = false;
    fs::remove_all(root / "assets" / "data" / "hostile");
    fs::remove_all(root / "assets" / "songs" / "hostile");
    replaceFile("assets/data/hostile/hostile.json", row.chart);
    row.make();
    const size_t logStart = slots.loggedLines().size();
    const size_t alertsBefore = alerts.size();
    auto linesSinceStart = [&] {
      const auto all = slots.loggedLines();
      return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(logStart), all.end());
    };
    const bool prepared = SongLaunch::prepare({"hostile"}, 1, false, "hostile", "hostile");
    ASSERT_EQ(prepared, row.plays) << joined(linesSinceStart());
    if (!prepared) {
      EXPECT_TRUE(anyLineHas(linesSinceStart(), row.message)) << joined(linesSinceStart());
      EXPECT_EQ(alerts.size(), alertsBefore + 1) << "the menu says the song cannot be played";
      continue;
    }
    auto screen = openHidden(std::make_shared<PlayState>());
    // Every note and hold piece the screen holds is counted by the limits.
    EXPECT_LE(screen->unspawnNotes.size(), chartlimits::kMaxNotes + chartlimits::kMaxHoldPieces);
    // The player's notes the song is to judge, its last one included, however
    // early its music ends.
    int32_t toJudge = 0;
    auto count = [&](const std::shared_ptr<Note>& note) { toJudge += note->mustPress && !note->isSustainNote; };
    for (const auto& note : screen->unspawnNotes) count(note);
    screen->notes->forEachAlive(count);  // spawned already
    // The song ends on the game's clock by its bound; the loop waits at
    // most a real-time bound, however slow the machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    while (!ended && Conductor::songPosition <= row.endsBy + 1000 && std::chrono::steady_clock::now() < deadline)
      tick(frameMs);
    EXPECT_TRUE(ended) << "the song did not end by " << row.endsBy << " ms: " << whereThePlayStands();
    EXPECT_EQ(PlayState::sicks + PlayState::goods + PlayState::bads + PlayState::shits + PlayState::misses, toJudge)
        << "the song ended before it judged its notes: " << whereThePlayStands();
    EXPECT_TRUE(anyLineHas(linesSinceStart(), row.message)) << joined(linesSinceStart());
    PlayState::sicks = PlayState::goods = PlayState::bads = PlayState::shits = PlayState::misses = 0;
  }
  fs::remove_all(root / "assets" / "data" / "hostile");
  fs::remove_all(root / "assets" / "songs" / "hostile");
}

// What the play screen leaves in the tree (the offset file a song folder
// gets, the replay of the song) is written where the store reads, never
// through a link or into a pipe: each row ends its song with its one line,
// and nothing outside the tree, nor the file or folder a link leads to, is
// opened for writing.
TEST_F(HostileSongFilesTest, WhatThePlayScreenLeavesInTheTreeNeverFollowsALink) {
  SKIP_WITHOUT_MIRRORED_TREE();
  playByBot();
  frameMs = 50;
  const fs::path data = root / "assets" / "data";
  const fs::path elsewhere = data / "elsewhere";
  const fs::path outsidePipe = outside / "pipe";
  const std::string chart = R"({"song": {"song": "hostile", "bpm": 120, "speed": 2, "notes": [)"
                            R"({"lengthInSteps": 16, "mustHitSection": true, "sectionNotes": [[1000, 0, 0]]}]}})";
  struct Row {
    const char* what;
    std::function<void()> make;  // the song's folder and what is beside its chart
    std::string message;         // a part of a line logged
    std::string offsetFile;      // the offset file the folder holds afterwards, when one is made
  };
  auto songFolder = [&] { replaceFile("assets/data/hostile/hostile.json", chart); };
  const std::vector<Row> rows = {
      {"a plain folder gets its offset file", songFolder, "", "0.offset"},
      {"an offset file linked to a file outside",
       [&] {
         songFolder();
         fs::create_symlink(outside / "mine.txt", data / "hostile" / "0.offset");
       },
       "the offset file \"assets/data/hostile/0.offset\" is not a plain file", ""},
      {"an offset file linked to a pipe outside",
       [&] {
         songFolder();
         fs::create_symlink(outsidePipe, data / "hostile" / "0.offset");
       },
       "the offset file \"assets/data/hostile/0.offset\" is not a plain file", ""},
      {"an offset file that is a pipe",
       [&] {
         songFolder();
         ASSERT_EQ(::mkfifo((data / "hostile" / "5.offset").c_str(), 0600), 0);
       },
       "the offset file \"assets/data/hostile/5.offset\" is not a plain file", ""},
      {"a song folder linked to another folder of the tree",
       [&] {
         replaceFile("assets/data/elsewhere/hostile.json", chart);
         fs::create_directory_symlink(elsewhere, data / "hostile");
       },
       "no offset file is left for the player at \"assets/data/hostile/0.offset\": the folder", ""},
      {"a replay folder linked to another folder of the tree",
       [&] {
         songFolder();
         fs::create_directories(elsewhere);
         fs::remove_all(root / "assets" / "replays");
         fs::create_directory_symlink(elsewhere, root / "assets" / "replays");
       },
       "could not be written: the folder " + (root / "assets" / "replays").string() + " is a link", "0.offset"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    clean();
    ended = false;
    fs::remove_all(data / "hostile");
    fs::remove_all(elsewhere);
    fs::remove_all(root / "assets" / "replays");
    fs::create_directories(root / "assets" / "replays");
    fs::remove_all(root / "assets" / "songs" / "hostile");
    std::ofstream(outside / "mine.txt", std::ios::binary) << "the test's own";
    ASSERT_EQ(::mkfifo(outsidePipe.c_str(), 0600), 0);
    row.make();
    // A reader holds the pipe open: a writer that opened it would get
    // through at once, and show, instead of holding the test up.
    const int reader = ::open(outsidePipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const bool linkedSong = fs::is_symlink(data / "hostile");
    if (!linkedSong) fs::create_directories(elsewhere);
    support::WriteWatch watch({outside, elsewhere});
    ASSERT_TRUE(watch.watching(2));
    const size_t logStart = slots.loggedLines().size();
    auto linesSinceStart = [&] {
      const auto all = slots.loggedLines();
      return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(logStart), all.end());
    };

    ASSERT_TRUE(SongLaunch::prepare({"hostile"}, 1, false, "hostile", "hostile")) << joined(linesSinceStart());
    auto screen = openHidden(std::make_shared<PlayState>());
    EXPECT_EQ(PlayState::songOffset, 0);
    runTo(4000);
    EXPECT_TRUE(ended) << "the song did not end: " << whereThePlayStands();

    if (!row.message.empty()) {
      EXPECT_TRUE(anyLineHas(linesSinceStart(), row.message)) << joined(linesSinceStart());
    }
    EXPECT_EQ(watch.writes(), std::vector<std::string>{}) << "written outside the tree or through a link";
    EXPECT_EQ(TempText::read(outside / "mine.txt"), "the test's own");
    char byte;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "written into the pipe";
    ::close(reader);
    if (!row.offsetFile.empty()) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "hostile" / row.offsetFile)));
    }
    EXPECT_FALSE(fs::exists(elsewhere / "0.offset")) << "the offset file went through the link";
    PlayState::sicks = PlayState::goods = PlayState::bads = PlayState::shits = PlayState::misses = 0;
    fs::remove(outsidePipe);
  }
  fs::remove_all(data / "hostile");
  fs::remove_all(elsewhere);
  fs::remove_all(root / "assets" / "replays");
  fs::create_directories(root / "assets" / "replays");
}

// A StepMania file as the free-play menu lists and starts it, its #OFFSET
// missing, empty, at both limits and one step past them: each within them
// plays every note at the time the offset gives it (beat 0 at minus the
// offset); one past is refused with one line naming the file and is not
// listed.
TEST_F(HostileSongFilesTest, AStepManiaOffsetPlaysAtItsLimitsAndIsRefusedPastThem) {
  SKIP_WITHOUT_MIRRORED_TREE();
  playByBot();
  frameMs = 50;
  replaceFile("assets/data/freeplaySonglist.txt", "calvorne:mirelok:1\n");
  // At 120 bpm a beat is 500 ms, four beats a measure: notes at beats 22 and 24.
  auto smText = [](const std::string& offsetLine) {
    std::string text = "#TITLE:hostile;\n#MUSIC:none.ogg;\n" + offsetLine + "#BPMS:0.000=120.000;\n\n" +
                       "//---------------dance-single - ----------------\n#NOTES:\n     dance-single:\n     :\n" +
                       "     Hard:\n     5:\n     0,0,0,0,0:\n";
    for (int m = 0; m < 7; ++m) {
      for (int r = 0; r < 4; ++r) text += (m == 5 && r == 2) || (m == 6 && r == 0) ? "1000\n" : "0000\n";
      text += m == 6 ? ";\n" : ",\n";
    }
    return text;
  };
  struct Row {
    const char* what;
    std::string offsetLine;
    std::vector<double> times;  // of the notes played; none: refused
    std::string message;        // a part of the one line of a refusal
  };
  const std::vector<Row> rows = {
      {"no #OFFSET", "", {11000, 12000}, ""},
      {"an empty #OFFSET", "#OFFSET:;\n", {11000, 12000}, ""},
      {"a blank #OFFSET", "#OFFSET:  ;\n", {11000, 12000}, ""},
      {"#OFFSET 0", "#OFFSET:0.000;\n", {11000, 12000}, ""},
      {"#OFFSET at its latest", "#OFFSET:10;\n", {1000, 2000}, ""},
      {"#OFFSET at its earliest", "#OFFSET:-10;\n", {21000, 22000}, ""},
      {"#OFFSET past its latest", "#OFFSET:10.001;\n", {}, "#OFFSET \"10.001\" is 10001 ms, not a number from"},
      {"#OFFSET past its earliest", "#OFFSET:-10.001;\n", {}, "#OFFSET \"-10.001\" is -10001 ms"},
      {"#OFFSET NaN", "#OFFSET:nan;\n", {}, "#OFFSET \"nan\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    clean();
    ended = false;
    replaceFile("assets/sm/hostile/hostile.sm", smText(row.offsetLine));
    const size_t logStart = slots.loggedLines().size();
    auto linesSinceStart = [&] {
      const auto all = slots.loggedLines();
      return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(logStart), all.end());
    };
    FreeplayState::curSelected = 0;
    auto menu = openState(std::make_shared<FreeplayState>());
    if (row.times.empty()) {
      EXPECT_EQ(listedNames(), (std::vector<std::string>{"calvorne", "smsample"}));
      const auto lines = linesSinceStart();
      const auto refusal = "StepMania file assets/sm/hostile/hostile.sm is refused: " + row.message;
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                              [&](const std::string& line) { return line.find(refusal) != std::string::npos; }),
                1)
          << joined(lines);
      continue;
    }
    ASSERT_EQ(listedNames(), (std::vector<std::string>{"calvorne", "hostile", "smsample"})) << joined(linesSinceStart());
    std::vector<double> times;
    for (const SectionData& section : FreeplayState::chartsOf(1)[1].sections())
      for (const NoteEntry& note : section.sectionNotes()) times.push_back(note.strumTime());
    EXPECT_EQ(times, row.times);
    tap(pxe::PxKey::DOWN);
    ASSERT_EQ(FreeplayState::curSelected, 1);
    tap(pxe::PxKey::ENTER);
    std::shared_ptr<PlayState> screen;
    ASSERT_TRUE(tickUntil([&] { return (screen = std::dynamic_pointer_cast<PlayState>(pxe::PxG::state())) != nullptr; },
                          "the play screen"));
    EXPECT_TRUE(PlayState::isSM);
    // The song ends with its last section, at most the 14 s of its beats.
    runTo(row.times.back() + 16000);
    EXPECT_TRUE(ended) << whereThePlayStands();
    EXPECT_EQ(PlayState::sicks + PlayState::goods + PlayState::bads + PlayState::shits, 2)
        << "every note came by at its time; misses " << PlayState::misses << "\n" << joined(linesSinceStart());
    PlayState::sicks = PlayState::goods = PlayState::bads = PlayState::shits = PlayState::misses = 0;
    PlayState::isSM = false;
    PlayState::sm.reset();
  }
}

// A StepMania file the chart reader would refuse (more measures than a chart
// has sections, more notes than a chart holds) is refused by the importer
// before it converts it, with one line: more measures when the file is
// read, more notes when it is converted, as the song is first selected (it
// is listed until then). At the limits it is converted and listed. Free
// play visited again while the file is unchanged neither reads it as a
// chart again, nor converts or writes anything, nor says it again; changed,
// it is read afresh.
TEST_F(HostileSongFilesTest, AStepManiaFilePastTheChartsBoundsIsRefusedOnceBeforeItIsConverted) {
  SKIP_WITHOUT_MIRRORED_TREE();
  replaceFile("assets/data/freeplaySonglist.txt", "calvorne:mirelok:1\n");
  const std::string smOutside = TempText::read(root / "assets" / "sm" / "smsample" / "smsample.sm");
  const std::string mark = "0,0,0,0,0:\n";
  std::string header = smOutside.substr(0, smOutside.find(mark) + mark.size());
  header.replace(header.find("#TITLE:smsample;"), 16, "#TITLE:hostile;");
  // `measures` measures of four rows (2 s each), `notes` notes in their
  // first rows, four a row: all within the hour a chart's notes may take.
  auto body = [](size_t measures, size_t notes) {
    std::string text;
    for (size_t m = 0, left = notes; m < measures; ++m) {
      for (size_t r = 0; r < 4; ++r) {
        const size_t here = std::min<size_t>(left, 4);
        left -= here;
        text += std::string(here, '1') + std::string(4 - here, '0') + "\n";
      }
      text += m + 1 == measures ? ";\n" : ",\n";
    }
    return text;
  };
  struct Row {
    const char* what;
    size_t measures, notes;
    std::string message;  // a part of the one line of a refusal; empty when listed
    bool atConversion = false;  // refused when converted, not when read
  };
  const size_t sections = chartlimits::kMaxSections, notes = chartlimits::kMaxNotes;
  const std::vector<Row> rows = {
      {"measures at their limit", sections, 4, ""},
      {"one measure past it", sections + 1, 4,
       "assets/sm/hostile/hostile.sm, line " + std::to_string(17 + 5 * sections) + " (measure " +
           std::to_string(sections + 1) + "): the chart has more than " + std::to_string(sections) + " measures"},
      {"notes at their limit", notes / 16, notes, ""},
      {"one note past it", notes / 16 + 1, notes + 1,
       "assets/sm/hostile/hostile.sm: at measure " + std::to_string(notes / 16 + 1) + ", the chart has more than the " +
           std::to_string(notes) + " notes",
       true},
  };
  const fs::path folder = root / "assets" / "sm" / "hostile";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    clean();
    replaceFile("assets/sm/hostile/hostile.sm", header + body(row.measures, row.notes));
    const bool refused = !row.message.empty();
    auto countIn = [&](const std::vector<std::string>& lines) {
      return std::count_if(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(row.message) != std::string::npos; });
    };
    for (int visit = 0; visit < 3; ++visit) {
      SCOPED_TRACE("visit " + std::to_string(visit + 1));
      if (visit == 2) {
        // Changed: read afresh, and refused again with its line.
        std::ofstream(folder / "hostile.sm", std::ios::app) << "\n";
      }
      support::WriteWatch watch({folder});
      ASSERT_TRUE(watch.watching(1));
      const size_t logStart = slots.loggedLines().size();
      FreeplayState::songs.clear();
      FreeplayState::songData.clear();
      FreeplayState::buildSongList();
      // Listed until its conversion is refused, the first time it is read
      // since it changed.
      const bool listedNow = !refused || (row.atConversion && visit != 1);
      const std::vector<std::string> listed = listedNow ? std::vector<std::string>{"calvorne", "hostile", "smsample"}
                                                        : std::vector<std::string>{"calvorne", "smsample"};
      EXPECT_EQ(listedNames(), listed);
      // Each song selected in turn, and again: a refusal is said once.
      for (int pass = 0; pass < 2; ++pass)
        for (size_t song = 0; song < FreeplayState::songs.size(); ++song) FreeplayState::chartsOf(song);
      const auto all = slots.loggedLines();
      const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(logStart), all.end());
      EXPECT_FALSE(fs::exists(folder / "converted.json") && refused) << "a refused file was converted";
      if (refused) {
        EXPECT_EQ(countIn(lines), visit == 1 ? 0 : 1) << joined(lines);
        if (visit == 1) {
          EXPECT_EQ(lines, std::vector<std::string>{}) << "the unchanged file was refused again with a line";
        }
      } else {
        EXPECT_TRUE(fs::exists(folder / "converted.json"));
        EXPECT_FALSE(anyLineHas(lines, "could not be read")) << joined(lines);
        const SongData& chart = FreeplayState::chartsOf(1)[1];
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart.sections().size(), row.measures);
      }
      // An unchanged file is neither converted nor written again.
      if (visit == 1) {
        EXPECT_EQ(watch.writes(), std::vector<std::string>{});
      }
    }
  }
}

// A StepMania title names the song, and the song's name leads to its
// tracks, its script and its offset file: a title is a name, never a path.
// One that cannot be a name (too long for one, a control character) refuses
// the file with one line naming it and the field; one that holds what a
// path would (separators, "..") plays as any other, nothing outside the
// song's folder read or written on its behalf.
TEST_F(HostileSongFilesTest, AStepManiaTitleIsANameNeverAPath) {
  SKIP_WITHOUT_MIRRORED_TREE();
  playByBot();
  frameMs = 50;
  replaceFile("assets/data/freeplaySonglist.txt", "calvorne:mirelok:1\n");
  const std::string sample = TempText::read(root / "assets" / "sm" / "smsample" / "smsample.sm");
  auto titled = [&](const std::string& title) {
    std::string text = sample;
    text.replace(text.find("#TITLE:smsample;"), 16, "#TITLE:" + title + ";");
    return text;
  };
  struct Row {
    const char* what;
    std::string title;
    std::string message;  // a part of the one line of a refusal; empty: it plays
  };
  const std::vector<Row> rows = {
      {"a title at its longest", std::string(Paths::MAX_NAME, 'a'), ""},
      {"a title one byte longer", std::string(Paths::MAX_NAME + 1, 'a'),
       "is refused: #TITLE \"" + std::string(kit::kLogQuoteBytes, 'a') + "... (201 bytes)\": it is longer than 200 bytes"},
      {"a title of 100,000 letters", std::string(100000, 'b'), "(100000 bytes)\": it is longer than 200 bytes"},
      {"a title holding a control character", "tab\there", "\": it holds a control character"},
      {"a title climbing out of the tree", "../../../../outside", ""},
      {"a title with a separator", "AC/DC", ""},
      {"no title", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    clean();
    ended = false;
    replaceFile("assets/sm/hostile/hostile.sm", titled(row.title));
    fs::copy_file(root / "assets" / "sm" / "smsample" / "smsample.ogg", root / "assets" / "sm" / "hostile" / "smsample.ogg");
    support::WriteWatch watch({outside, root / "assets" / "data", root / "assets" / "songs"});
    ASSERT_TRUE(watch.watching(3));
    const size_t logStart = slots.loggedLines().size();
    auto linesSinceStart = [&] {
      const auto all = slots.loggedLines();
      return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(logStart), all.end());
    };
    FreeplayState::curSelected = 0;
    auto menu = openState(std::make_shared<FreeplayState>());
    if (!row.message.empty()) {
      EXPECT_EQ(listedNames(), (std::vector<std::string>{"calvorne", "smsample"}));
      const auto lines = linesSinceStart();
      EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                              [&](const std::string& line) {
                                return line.find("StepMania file assets/sm/hostile/hostile.sm") != std::string::npos &&
                                       line.find(row.message) != std::string::npos;
                              }),
                1)
          << joined(lines);
      continue;
    }
    ASSERT_EQ(listedNames(), (std::vector<std::string>{"calvorne", row.title, "smsample"})) << joined(linesSinceStart());
    tap(pxe::PxKey::DOWN);
    ASSERT_EQ(FreeplayState::curSelected, 1);
    tap(pxe::PxKey::ENTER);
    std::shared_ptr<PlayState> screen;
    ASSERT_TRUE(tickUntil([&] { return (screen = std::dynamic_pointer_cast<PlayState>(pxe::PxG::state())) != nullptr; },
                          "the play screen"));
    runTo(screen->songEndMs() + 2000);
    EXPECT_TRUE(ended) << whereThePlayStands();
    EXPECT_EQ(PlayState::sicks + PlayState::goods + PlayState::bads + PlayState::shits, 6)
        << "misses " << PlayState::misses << "\n" << joined(linesSinceStart());
    const auto written = watch.writes();
    EXPECT_EQ(written, std::vector<std::string>{}) << "written for the song outside its folder";
    PlayState::sicks = PlayState::goods = PlayState::bads = PlayState::shits = PlayState::misses = 0;
    PlayState::isSM = false;
    PlayState::sm.reset();
  }
}

// Holds whose pieces would pass the chart's bound are cut to it, with one
// line: the screen's notes stay within the memory the limits allow.
TEST_F(HostileSongFilesTest, HoldPiecesPastTheirBoundAreLeftOut) {
  SKIP_WITHOUT_MIRRORED_TREE();
  playByBot();
  frameMs = 50;
  struct Row {
    const char* what;
    size_t holds;  // of 60 s each at 1000 bpm: 4000 pieces each
    bool cut;
  };
  const size_t perHold = 4000;
  const Row rows[] = {
      {"pieces at their bound", chartlimits::kMaxHoldPieces / perHold, false},
      {"pieces past their bound", chartlimits::kMaxHoldPieces / perHold + 1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string chartNotes;
    for (size_t i = 0; i < row.holds; ++i) chartNotes += (i ? ", [" : "[") + std::to_string(1000 + 10 * i) + ", 0, 60000]";
    PlayState::SONG = Song::loadFromJsonRAW(
        R"({"song": {"song": "hostile", "bpm": 1000, "notes": [{"mustHitSection": true, "sectionNotes": [)" +
        chartNotes + "]}]}}");
    ASSERT_TRUE(PlayState::SONG);
    PlayState::SONG = Song::conversionChecks(PlayState::SONG);
    const size_t logStart = slots.loggedLines().size();
    auto screen = openHidden(std::make_shared<PlayState>());
    const auto all = slots.loggedLines();
    const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(logStart), all.end());
    // Those of the first 14 s came into play in the first frame.
    size_t pieces = 0;
    for (const auto& n : screen->unspawnNotes) pieces += n->isSustainNote ? 1 : 0;
    screen->notes->forEach([&pieces](const std::shared_ptr<Note>& n) { pieces += n->isSustainNote ? 1 : 0; });
    EXPECT_EQ(pieces, row.cut ? chartlimits::kMaxHoldPieces : row.holds * perHold);
    EXPECT_EQ(anyLineHas(lines, "hold steps past the first 20000 are left out"), row.cut) << joined(lines);
    pxe::PxG::switchState(std::make_shared<pxe::PxState>());
    tick(frameMs);
  }
}

}  // namespace
}  // namespace game::test

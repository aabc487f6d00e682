/*
 * Checks replay files from end to end: a record is filled from a song and a play, saved under a
 * name built from the song and the time, and read back equal. The fixture swaps the working
 * directory, asset root, replay folder and clock for the test's own and puts them back afterwards.
 * Tests of damaged or extreme files write JSON text by hand and load it. They mostly recognise a
 * refusal by an empty result and one new line in logged(), so they take the log's size just before
 * the call. LoadReplay reads the whole record, while LoadHeader answers for four fields only.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <unistd.h>

#include "ChartFixture.h"
#include "game/chart/Replay.h"
#include "game/chart/Song.h"
#include "platform/assets/Assets.h"
#include "platform/storage/SharedObject.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

// Thirteen digits, which the length sums in the long-name test rely on: "-time", this number and
// ".brelReplay" make 5 + 13 + 11 = 29 bytes.
constexpr int64_t kTime = 1700000000123;

// Replays live in the asset tree, which is the working directory unless set
// otherwise: each test gets its own, and the replay folder is the tree's.
class ReplayTest : public ChartFixture {
 protected:
  // Each old value is taken before the new one is set, because TearDown has nothing else to
  // restore from. Setting an empty folder makes Replay::folder() fall back to assets/replays under
  // the asset root, and setFolder hands back the folder that was set before. With the clock fixed,
  // the names of saved files can be written out in the tests.
  void SetUp() override {
    ChartFixture::SetUp();
    previousDir_ = fs::current_path();
    previousRoot_ = kit::Assets::root();
    fs::current_path(dir_.path);
    kit::Assets::setRoot(dir_.path);
    previousReplays_ = Replay::setFolder({});
    Replay::clock = [] { return kTime; };
  }
  // The clock, folder and asset root are static and the working directory belongs to the process,
  // so whatever is left here would reach the next test. The working directory moves out of dir_
  // here, before the member itself is destroyed.
  void TearDown() override {
    Replay::clock = nullptr;
    Replay::setFolder(previousReplays_);
    fs::current_path(previousDir_);
    kit::Assets::setRoot(previousRoot_);
    ChartFixture::TearDown();
  }
  // The song carries only a name and a speed, and the 2 is the difficulty that ends up in
  // songDiff. std::to_string writes six decimals, so 1.8 goes in as 1.800000 and parses back to
  // 1.8, while a speed with more decimals would be rounded.
  static ReplaySong calvorne(double speed = 1.8) {
    SongData song = Song::parseJSONshit(R"({"song": {"song": "Calvorne", "speed": )" + std::to_string(speed) + "}}");
    return {song, false, "", 2};
  }
  // The stream is a temporary, so it is flushed and closed at the end of the statement and a load
  // on the next line sees the whole text. Missing parent folders are created, so a test can name a
  // path in the replay folder before anything was saved there.
  static void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  ScratchFolder dir_;

 private:
  fs::path previousDir_;
  fs::path previousRoot_;
  fs::path previousReplays_;
};

TEST_F(ReplayTest, NewRecordStartsEmptyAtTheCurrentSafeFrames) {
  // Set before the record is constructed, as the constructor is what copies it into sf.
  Conductor::safeFrames = 7;
  Replay rep("na");
  EXPECT_EQ(rep.path, "na");
  EXPECT_EQ(rep.replay.songName, "No Song Found");
  EXPECT_EQ(rep.replay.songDiff, 1);
  EXPECT_EQ(rep.replay.noteSpeed, 1.5);
  EXPECT_EQ(rep.replay.replayGameVer, "1.2");
  EXPECT_FALSE(rep.replay.sm);
  EXPECT_FALSE(rep.replay.isDownscroll);
  EXPECT_EQ(rep.replay.chartPath, "");
  EXPECT_TRUE(rep.replay.songNotes.empty());
  EXPECT_TRUE(rep.replay.songJudgements.empty());
  EXPECT_TRUE(rep.replay.ana.anaArray.empty());
  EXPECT_EQ(rep.replay.sf, 7);
  // Local time, "%Y-%m-%d %H:%M:%S".
  ASSERT_EQ(rep.replay.timestamp.size(), 19u);
  // Only the shape is checked, as the hour depends on the machine's time zone. The assertion on 19
  // characters comes first so that the indexes below stay in range: 4 is the first dash, 10 the
  // space between date and time, 13 the first colon.
  EXPECT_EQ(rep.replay.timestamp.substr(0, 2), "20");
  EXPECT_EQ(rep.replay.timestamp[4], '-');
  EXPECT_EQ(rep.replay.timestamp[10], ' ');
  EXPECT_EQ(rep.replay.timestamp[13], ':');
}

// The order of the members is part of the format: timestamp, replayGameVer, songName and songDiff
// come first, and LoadHeader depends on that to stop early. Whole numbers are written without a
// decimal point, so the time 1000 stays "1000" although it is held as a double. The last check
// reads the same text back, which ties the writer and the reader to one another.
TEST_F(ReplayTest, FileTextHasOneMemberPerLineWithoutIndentation) {
  ReplayData r;
  r.timestamp = "T";
  r.noteSpeed = 2.5;
  r.replayGameVer = "1.2";
  // A judged note is time, hold length, lane, timing. The note inside a key press below is time,
  // lane, hold length, so the 2 for the lane stands third here and second there.
  r.songNotes = {{1000, 0, 2, 12.5}};
  r.sf = 10;
  r.ana.anaArray = {Ana(990, {1000, 2, 0}, true, "sick", 2)};
  r.songDiff = 2;
  r.songName = "Calvorne";
  r.songJudgements = {"sick"};
  const std::string expected =
      "{\n\"timestamp\": \"T\",\n\"replayGameVer\": \"1.2\",\n\"songName\": \"Calvorne\",\n\"songDiff\": 2,\n"
      "\"noteSpeed\": 2.5,\n"
      "\"songNotes\": [\n[\n1000,\n0,\n2,\n12.5\n]\n],\n\"sf\": 10,\n\"sm\": false,\n"
      "\"ana\": {\n\"anaArray\": [\n{\n\"hitTime\": 990,\n\"nearestNote\": [\n1000,\n2,\n0\n],\n"
      "\"hit\": true,\n\"hitJudge\": \"sick\",\n\"key\": 2\n}\n]\n},\n\"isDownscroll\": false,\n"
      "\"chartPath\": \"\",\n\"songJudgements\": [\n\"sick\"\n]\n}";
  EXPECT_EQ(r.toText(), expected);
  EXPECT_EQ(ReplayData::fromText(expected), r);
}

TEST_F(ReplayTest, SaveWritesTheFileAndReadsItBack) {
  // The saved option and the safe frames are set before the record is made and saved, since both
  // are copied into it: true comes out as isDownscroll and 12 as sf. No scroll speed is saved
  // here, so noteSpeed is the chart's 1.8.
  save().set("downscroll", true);
  Conductor::safeFrames = 12;
  Replay rep("na");
  Analysis ana;
  ana.anaArray = {Ana(995.5, {1000, 1, 0}, true, "sick", 1), Ana(3000, {}, false, "shit", 3)};
  const std::vector<std::vector<double>> notes = {{1000, 0, 1, 4.5}, {2000, 0, 2, -200}};
  ASSERT_TRUE(rep.SaveReplay(notes, {"sick", "miss"}, ana, calvorne()));

  const std::string name = "replay-Calvorne-time1700000000123.brelReplay";
  EXPECT_EQ(rep.path, name);
  EXPECT_EQ(Replay::folder(), kit::Assets::root() / "assets" / "replays");
  EXPECT_TRUE(fs::exists(dir_.path / "assets" / "replays" / name));
  EXPECT_EQ(rep.replay.songNotes, notes);
  EXPECT_EQ(rep.replay.songJudgements, (std::vector<std::string>{"sick", "miss"}));
  EXPECT_EQ(rep.replay.ana, ana);
  EXPECT_EQ(rep.replay.sf, 12);
  EXPECT_TRUE(rep.replay.isDownscroll);
  EXPECT_EQ(rep.replay.noteSpeed, 1.8);
  EXPECT_EQ(rep.replay.songDiff, 2);
  EXPECT_EQ(rep.replay.songName, "Calvorne");

  // LoadReplay takes the bare name that SaveReplay left in path and looks it up in the replay
  // folder. Comparing whole records also covers the fields not checked one by one above, such as
  // the timestamp.
  auto loaded = Replay::LoadReplay(name);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->replay, rep.replay);
}

TEST_F(ReplayTest, ANameLeadingOutOfTheAssetTreeReadsNothing) {
  ScratchFolder outside;
  writeFile(outside.path / "r.brelReplay", R"({"songName": "Elsewhere"})");
  const std::string name = fs::relative(outside.path / "r.brelReplay", Replay::folder()).generic_string();
  // Makes sure that the name really climbs out of the folder. The file exists and holds a JSON
  // object, so the null below is about where the name leads and not about a missing or damaged
  // file.
  ASSERT_EQ(name.substr(0, 3), "../");
  const size_t before = logged().size();
  EXPECT_EQ(Replay::LoadReplay(name), nullptr);
  EXPECT_GT(logged().size(), before);
}

// A replay folder set elsewhere (as every test run sets its own) takes the
// writes and reads; the asset tree's stays untouched, and a name that leads
// out of the set folder reads nothing.
TEST_F(ReplayTest, ASetFolderTakesTheReplaysInsteadOfTheAssetTree) {
  ScratchFolder elsewhere;
  Replay::setFolder(elsewhere.path);
  EXPECT_EQ(Replay::folder(), elsewhere.path);
  Replay rep("na");
  ASSERT_TRUE(rep.SaveReplay({{1000, 0, 1, 4.5}}, {"sick"}, {}, calvorne()));
  EXPECT_TRUE(fs::exists(elsewhere.path / rep.path));
  // The scratch tree starts without this folder, so its absence shows that the save did not even
  // create it.
  EXPECT_FALSE(fs::exists(dir_.path / "assets" / "replays"));
  auto loaded = Replay::LoadReplay(rep.path);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->replay, rep.replay);

  writeFile(dir_.path / "outside.brelReplay", R"({"songName": "Elsewhere"})");
  const std::string outside = fs::relative(dir_.path / "outside.brelReplay", elsewhere.path).generic_string();
  // Four ways of missing the folder: a relative climb, an absolute path, the parent itself and no
  // name at all. Joining paths would not stop the second, because std::filesystem drops the left
  // side when the right side is absolute, and an empty name would lead to the folder itself.
  for (const std::string& name : {outside, (dir_.path / "outside.brelReplay").string(), std::string(".."),
                                  std::string("")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Replay::file(name));
    EXPECT_EQ(Replay::LoadReplay(name), nullptr);
  }

  // Back to the asset tree's folder.
  Replay::setFolder({});
  EXPECT_EQ(Replay::folder(), kit::Assets::root() / "assets" / "replays");
}

TEST_F(ReplayTest, NoteSpeedIsTheSavedScrollSpeedOnlyAboveOne) {
  struct Case {
    kit::Value scrollSpeed;
    double noteSpeed;
  };
  // The chart's speed is 1.8 throughout. Only 2.5 replaces it: exactly 1 is not above one, 0.5 is
  // below it, an unset value has no number, and the text "3" does not count as a number. Song and
  // clock are the same in each round, so each save overwrites the file of the one before.
  for (const Case& c : {Case{2.5, 2.5}, Case{1, 1.8}, Case{kit::Value(), 1.8}, Case{0.5, 1.8}, Case{"3", 1.8}}) {
    SCOPED_TRACE(c.scrollSpeed.asString());
    save().set("scrollSpeed", c.scrollSpeed);
    Replay rep("na");
    ASSERT_TRUE(rep.SaveReplay({}, {}, {}, calvorne()));
    EXPECT_EQ(rep.replay.noteSpeed, c.noteSpeed);
  }
}

TEST_F(ReplayTest, StepManiaSongsRecordTheirConvertedChart) {
  Replay rep("na");
  ReplaySong from = calvorne();
  from.isSM = true;
  from.pathToSm = "assets/sm/smsample";
  ASSERT_TRUE(rep.SaveReplay({}, {}, {}, from));
  EXPECT_TRUE(rep.replay.sm);
  // The path is put together from the song's folder and a fixed file name, and stepManiaFolder
  // undoes that. Nothing in this test creates the folder, so saving does not depend on the chart
  // being there.
  EXPECT_EQ(rep.replay.chartPath, "assets/sm/smsample/converted.json");
  // The loader finds the song's folder again in what was written.
  EXPECT_EQ(Replay::stepManiaFolder(rep.replay.chartPath), from.pathToSm);
}

TEST_F(ReplayTest, AnEmptyAnalysisIsWrittenAsAnEmptyList) {
  Replay rep("na");
  ASSERT_TRUE(rep.SaveReplay({}, {}, {}, calvorne()));
  const std::string text = readFile(Replay::folder() / rep.path);
  // An empty list stays on its member's line as [], while a filled one puts each element on a line
  // of its own.
  EXPECT_NE(text.find("\"ana\": {\n\"anaArray\": []\n}"), std::string::npos) << text;
}

TEST_F(ReplayTest, SongNamesCannotSteerTheFileOutOfTheFolder) {
  // Each separator, reserved character and control character becomes one underscore, so the length
  // stays the same. Dots and spaces are kept: without a slash beside them, two dots are just part
  // of a longer name.
  EXPECT_EQ(Replay::fileName("a/b:c", 5), "replay-a_b_c-time5.brelReplay");
  EXPECT_EQ(Replay::fileName("Quarry Clash", 5), "replay-Quarry Clash-time5.brelReplay");
  EXPECT_EQ(Replay::fileName("..\\x*?\"<>|\n\x7f", 5), "replay-.._x________-time5.brelReplay");

  Replay rep("na");
  ReplaySong from = calvorne();
  from.song.set("song", "../../escape");
  ASSERT_TRUE(rep.SaveReplay({}, {}, {}, from));
  EXPECT_EQ(rep.path, "replay-.._.._escape-time1700000000123.brelReplay");
  // Only the file's name is altered. The record keeps the song's name as it was.
  EXPECT_EQ(rep.replay.songName, "../../escape");
  EXPECT_TRUE(fs::exists(Replay::folder() / rep.path));
}

TEST_F(ReplayTest, LongSongNamesAreCutToASlotNameAndStayApart) {
  // "replay-" and "-time1700000000123.brelReplay" take 36 bytes of the 200.
  const std::string fits(164, 'q');
  // The longest name that is left alone: 164 + 36 = 200 bytes. One more letter makes 201, and the
  // first case below has to be cut.
  EXPECT_EQ(Replay::fileName(fits, kTime), "replay-" + fits + "-time1700000000123.brelReplay");

  struct Case {
    const char* what;
    std::string song;
  };
  // The two long names differ only after 300 equal letters, far past any cut. Their files can stay
  // apart only if the shortened name also depends on the part that was dropped.
  const std::string shared(300, 'l');
  std::string letters;  // 150 two-byte letters
  // Each letter is a lead byte 0xC3 and a continuation byte 0xA9, 300 bytes in all. A cut between
  // the two would leave 0xC3 just before the '~', which the check on the byte before the mark
  // catches.
  for (int i = 0; i < 150; ++i) letters += "\xC3\xA9";
  const Case cases[] = {
      {"one byte over", fits + "q"},
      {"long", shared + "-one"},
      {"long, the same start", shared + "-two"},
      {"two-byte letters", letters},
  };
  std::vector<std::string> names;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string& song = c.song;
    Replay rep("na");
    ReplaySong from = calvorne();
    from.song.set("song", song);
    ASSERT_TRUE(rep.SaveReplay({{1, 2, 3, 4}}, {"sick"}, {}, from));
    EXPECT_LE(rep.path.size(), kit::SharedObject::MAX_NAME);
    EXPECT_EQ(rep.path.substr(rep.path.size() - 29), "-time1700000000123.brelReplay") << rep.path;
    EXPECT_EQ(rep.path.rfind("replay-" + song.substr(0, 40), 0), 0u) << "the song's name starts it";
    // Whole letters only: the kept part ends before a continuation byte.
    const size_t mark = rep.path.rfind('~');
    ASSERT_NE(mark, std::string::npos);
    EXPECT_NE(static_cast<unsigned char>(rep.path[mark - 1]), 0xC3u);
    names.push_back(rep.path);
    auto back = Replay::LoadReplay(rep.path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->replay.songName, song) << "the record keeps the whole name";
  }
  // std::unique only drops equal neighbours, hence the sort. The clock gives all of these saves
  // the same time, so the song's part of the name alone has to tell them apart.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "one file per song";
}

TEST_F(ReplayTest, AFolderThatCannotBeWrittenIsLoggedAndTheGameGoesOn) {
  writeFile(dir_.path / "assets" / "replays", "a file where the folder should be");
  Replay rep("na");
  EXPECT_FALSE(rep.SaveReplay({{1, 2, 3, 4}}, {"sick"}, {}, calvorne()));
  // The path changes only once the file is written, but the record is filled before that. After a
  // failed save it therefore holds the song and its notes under the old path.
  EXPECT_EQ(rep.path, "na");
  EXPECT_EQ(rep.replay.songName, "Calvorne");
  EXPECT_EQ(rep.replay.songNotes.size(), 1u);
  ASSERT_FALSE(logged().empty());
  EXPECT_NE(logged().back().find("could not be written"), std::string::npos);
}

TEST_F(ReplayTest, DamagedReplaysNeverCrash) {
  const fs::path folder = dir_.path / "assets" / "replays";
  const std::pair<const char*, const char*> broken[] = {
      {"empty.brelReplay", ""},
      {"text.brelReplay", "not json at all"},
      {"cut.brelReplay", "{\n\"timestamp\": \"x\",\n\"songNotes\": [\n[\n1"},
      {"list.brelReplay", "[1, 2, 3]"},
      {"binary.brelReplay", "\xff\xfe\x00\x01"},
  };
  for (auto [name, text] : broken) {
    SCOPED_TRACE(name);
    writeFile(folder / name, text);
    const size_t before = logged().size();
    EXPECT_EQ(Replay::LoadReplay(name), nullptr);
    EXPECT_EQ(logged().size(), before + 1);
  }
  EXPECT_EQ(Replay::LoadReplay("missing.brelReplay"), nullptr);

  // A record of the wrong shape reads what it can.
  writeFile(folder / "odd.brelReplay",
            R"({"songNotes": [5, [1, "x", 3]], "sf": "ten", "songDiff": "hard", "ana": {"anaArray": [1, {"hit": "yes",
               "key": 2, "nearestNote": 4}]}, "songJudgements": [1, "good"], "songName": "Odd", "extra": true})");
  auto odd = Replay::LoadReplay("odd.brelReplay");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->replay.songName, "Odd");
  // Entries of the wrong kind are not all treated alike. A judged note that is not a list stays in
  // place as an empty one, text inside a note becomes 0, and a judgement that is not text becomes
  // "". The key press that is not an object is dropped, leaving one of two. Single fields such as
  // "ten" and "hard" fall back to their defaults.
  EXPECT_EQ(odd->replay.songNotes, (std::vector<std::vector<double>>{{}, {1, 0, 3}}));
  EXPECT_EQ(odd->replay.sf, 10);
  EXPECT_EQ(odd->replay.songDiff, 1);
  ASSERT_EQ(odd->replay.ana.anaArray.size(), 1u);
  EXPECT_EQ(odd->replay.ana.anaArray[0].key, 2);
  EXPECT_FALSE(odd->replay.ana.anaArray[0].hit);
  EXPECT_EQ(odd->replay.songJudgements, (std::vector<std::string>{"", "good"}));

  // Loading a damaged file over a record keeps the record.
  Replay rep("text.brelReplay");
  // The constructor's argument is also the file that LoadFromJSON reads, here the one written in
  // the loop above. The name set by hand shows that a failed load leaves the record alone.
  rep.replay.songName = "kept";
  EXPECT_FALSE(rep.LoadFromJSON());
  EXPECT_EQ(rep.replay.songName, "kept");
}

// A replay's text with one value put in: `field` names where.
std::string replayWith(const std::string& field, const std::string& value) {
  // Exactly one place takes the new value and the others keep a valid fallback, so a refusal can
  // be pinned on that field. "entry" and "note" stand for nothing by default and follow the last
  // number of their list, so ", 0" there adds an element. A field name that matches no place
  // yields the plain valid replay, and a row that expects a read would then pass without testing
  // anything.
  auto at = [&](const char* name, const char* fallback) { return field == name ? value : std::string(fallback); };
  return R"({"timestamp": )" + at("timestamp", R"("2026-12-01 10:00:00")") + R"(, "replayGameVer": "1.2",
    "songName": )" + at("songName", R"("Calvorne")") + R"(, "songDiff": )" + at("songDiff", "2") +
         R"(, "noteSpeed": )" + at("noteSpeed", "2.5") + R"(,
    "songNotes": [[)" + at("time", "1000") + ", " + at("hold", "0") + ", " + at("lane", "2") + ", " +
         at("timing", "12.5") + at("entry", "") + R"(]], "sf": )" + at("sf", "10") + R"(, "sm": false,
    "ana": {"anaArray": [{"hitTime": )" + at("hitTime", "990") + R"(, "nearestNote": [)" + at("noteTime", "1000") +
         ", " + at("noteLane", "2") + ", " + at("noteHold", "0") + at("note", "") + R"(], "hit": true,
    "hitJudge": )" + at("hitJudge", R"("sick")") + R"(, "key": )" + at("key", "2") + R"(}]},
    "isDownscroll": false, "chartPath": )" + at("chartPath", R"("")") + R"(, "songJudgements": [)" +
         at("judgement", R"("sick")") + "]}";
}

// The count leaves out the two quotation marks, so quoted(200) is a text of exactly 200 bytes.
std::string quoted(size_t bytes) { return "\"" + std::string(bytes, 'x') + "\""; }

// Every number and text of a replay at the edges of its range and one past
// them, with the values no range holds; a value of another kind keeps the
// field's default, as it always did.
TEST_F(ReplayTest, EveryNumberAndTextOfAReplayIsHeldToItsRange) {
  const fs::path folder = dir_.path / "assets" / "replays";
  struct Row {
    const char* field;
    // Raw JSON put into the text as it stands, so a string has to bring its own quotation marks.
    std::string value;
    const char* refusal;  // null: read
  };
  // The ranges include both ends. 1e400 does not fit a double and fails in the parser, while 1e308
  // fits and is refused by the range. 2147483648 is reported unchanged, so the check sees the
  // number before it could be narrowed to 32 bits. A judged note may have a hold length of -1, but
  // the note of a key press starts at 0. The optional fifth number of a judged note is held to the
  // range of a song position.
  const Row rows[] = {
      {"noteSpeed", "0.1", nullptr},
      {"noteSpeed", "0.099", "scroll speed 0.099 is not a number from 0.1 to 10"},
      {"noteSpeed", "10", nullptr},
      {"noteSpeed", "10.001", "scroll speed 10.001"},
      {"noteSpeed", "0", "scroll speed 0"},
      {"noteSpeed", "-2.5", "scroll speed -2.5"},
      {"noteSpeed", "1e308", "scroll speed 1e+308"},
      {"noteSpeed", "1e400", "number overflow parsing '1e400'"},
      {"noteSpeed", "-1e400", "number overflow parsing '-1e400'"},
      {"noteSpeed", R"("NaN")", nullptr},
      {"sf", "1", nullptr},
      {"sf", "0", "safe frames 0 is not a whole number from 1 to 20"},
      {"sf", "20", nullptr},
      {"sf", "21", "safe frames 21"},
      {"sf", "10.5", "safe frames 10.5"},
      {"sf", "2147483647", "safe frames 2147483647"},
      {"sf", "2147483648", "safe frames 2147483648"},
      {"sf", "-2147483648", "safe frames -2147483648"},
      {"sf", "-2147483649", "safe frames -2147483649"},
      {"songDiff", "0", nullptr},
      {"songDiff", "-1", "difficulty -1 is not a whole number from 0 to 3"},
      {"songDiff", "3", nullptr},
      {"songDiff", "4", "difficulty 4"},
      {"songDiff", "1e300", "difficulty 1e+300"},
      {"time", "-60000", nullptr},
      {"time", "-60000.5", "song position -60000.5 of judged note 0 is not a number from -60000 to 86400000 ms"},
      {"time", "86400000", nullptr},
      {"time", "86400000.5", "song position 86400000.5 of judged note 0"},
      {"time", "1e308", "song position 1e+308 of judged note 0"},
      {"hold", "-1", nullptr},
      {"hold", "-1.5", "hold length -1.5 of judged note 0"},
      {"hold", "60000", nullptr},
      {"hold", "60000.5", "hold length 60000.5 of judged note 0"},
      {"lane", "0", nullptr},
      {"lane", "-1", "lane -1 of judged note 0 is not a whole number from 0 to 15"},
      {"lane", "15", nullptr},
      {"lane", "16", "lane 16 of judged note 0"},
      {"lane", "2.5", "lane 2.5 of judged note 0"},
      {"timing", "-60000", nullptr},
      {"timing", "-60000.5", "timing -60000.5 of judged note 0 is not a number from -60000 to 60000 ms"},
      {"timing", "60000", nullptr},
      {"timing", "60000.5", "timing 60000.5 of judged note 0"},
      {"entry", ", 86400000", nullptr},
      {"entry", ", 86400001", "song position 86400001 of judged note 0"},
      {"entry", ", 0, 0", "the list of judged note 0 holds 6 numbers, more than 5"},
      {"hitTime", "-60000", nullptr},
      {"hitTime", "-60001", "song position -60001 of key press 0"},
      {"hitTime", "86400000", nullptr},
      {"hitTime", "86400001", "song position 86400001 of key press 0"},
      {"hitTime", "-1e400", "number overflow parsing '-1e400'"},
      {"key", "0", nullptr},
      {"key", "-1", "key -1 of key press 0 is not a whole number from 0 to 3"},
      {"key", "3", nullptr},
      {"key", "4", "key 4 of key press 0"},
      {"key", "2000000000", "key 2000000000 of key press 0"},
      {"key", "-2147483648", "key -2147483648 of key press 0"},
      {"noteTime", "86400000", nullptr},
      {"noteTime", "86400001", "song position 86400001 of key press 0's note"},
      {"noteLane", "15", nullptr},
      {"noteLane", "16", "lane 16 of key press 0's note"},
      {"noteHold", "0", nullptr},
      {"noteHold", "-1", "hold length -1 of key press 0's note is not a number from 0 to 60000 ms"},
      {"noteHold", "60000", nullptr},
      {"noteHold", "60001", "hold length 60001 of key press 0's note"},
      {"note", ", 0", "the list of key press 0's note holds 4 numbers, more than 3"},
      {"timestamp", quoted(200), nullptr},
      {"timestamp", quoted(201), "timestamp is 201 bytes long, more than 200"},
      {"songName", quoted(4096), nullptr},
      {"songName", quoted(4097), "songName is 4097 bytes long, more than 4096"},
      {"chartPath", quoted(4096), nullptr},
      {"chartPath", quoted(4097), "chartPath is 4097 bytes long, more than 4096"},
      {"hitJudge", quoted(200), nullptr},
      {"hitJudge", quoted(201), "hitJudge of key press 0 is 201 bytes long"},
      {"judgement", quoted(200), nullptr},
      {"judgement", quoted(201), "judgement 0 is 201 bytes long"},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.field) + " " + row.value.substr(0, 20));
    // A file name for each row, so that finding it in the log line proves the line is about this
    // row.
    const std::string name = "row" + std::to_string(n++) + ".brelReplay";
    writeFile(folder / name, replayWith(row.field, row.value));
    const size_t before = logged().size();
    auto rep = Replay::LoadReplay(name);
    if (!row.refusal) {
      ASSERT_NE(rep, nullptr) << (logged().empty() ? "" : logged().back());
      EXPECT_EQ(logged().size(), before);
      continue;
    }
    EXPECT_EQ(rep, nullptr);
    ASSERT_EQ(logged().size(), before + 1);
    EXPECT_NE(logged().back().find(name), std::string::npos) << logged().back();
    EXPECT_NE(logged().back().find(row.refusal), std::string::npos) << logged().back();
    // The menu's header reader holds the header's fields the same way, and
    // reads the rest of a refused file as well as it can.
    const std::string field = row.field;
    // The rows vary three of the header's fields. A bad value in one of them makes LoadHeader
    // refuse as well. In the other rows the header comes out although LoadReplay refused the file,
    // even for 1e400, because replayWith writes the four header fields first.
    const bool header = field == "timestamp" || field == "songName" || field == "songDiff";
    EXPECT_EQ(Replay::LoadHeader(name).has_value(), !header);
  }
  // What a kind the field does not take leaves: the default.
  writeFile(folder / "kind.brelReplay", replayWith("noteSpeed", R"("NaN")"));
  EXPECT_EQ(Replay::LoadReplay("kind.brelReplay")->replay.noteSpeed, 1.5);
}

// Each count of a replay at what the game records at the most, and one past
// it: counted while the text is read.
TEST_F(ReplayTest, EveryCountOfAReplayStopsAtItsBound) {
  const fs::path folder = dir_.path / "assets" / "replays";
  // A comma goes before each element but the first, as JSON allows none at the end of a list.
  auto many = [](const std::string& one, size_t count) {
    std::string out;
    out.reserve((one.size() + 1) * count);
    for (size_t i = 0; i < count; ++i) out += (i ? "," : "") + one;
    return out;
  };
  struct Row {
    const char* what;
    const char* key;
    std::string element;
    size_t count;
    const char* refusal;
  };
  const std::string press = R"({"hitTime": 1, "nearestNote": [1, 1, 0], "hit": true, "hitJudge": "sick", "key": 1})";
  const Row rows[] = {
      {"judged notes", "songNotes", "[1, 0, 1, 0]", replaylimits::kMaxJudged, nullptr},
      {"judged notes", "songNotes", "[1, 0, 1, 0]", replaylimits::kMaxJudged + 1,
       "70001 judged notes, more than the 70000 a replay may hold"},
      {"judgements", "songJudgements", R"("sick")", replaylimits::kMaxJudged, nullptr},
      {"judgements", "songJudgements", R"("sick")", replaylimits::kMaxJudged + 1, "70001 judgements"},
      {"key presses", "ana", press, replaylimits::kMaxPresses, nullptr},
      {"key presses", "ana", press, replaylimits::kMaxPresses + 1,
       "40001 key presses, more than the 40000 a replay may hold"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.count) + " " + row.what);
    const std::string list = "[" + many(row.element, row.count) + "]";
    // Key presses sit one level deeper than the other lists, inside an object under anaArray.
    const std::string body = std::string(row.key) == "ana" ? R"({"anaArray": )" + list + "}" : list;
    writeFile(folder / "many.brelReplay", R"({"songName": "Calvorne", ")" + std::string(row.key) + "\": " + body + "}");
    const size_t before = logged().size();
    auto rep = Replay::LoadReplay("many.brelReplay");
    if (!row.refusal) {
      ASSERT_NE(rep, nullptr) << logged().back();
      // Each file fills just one of the three lists, so their sum is the size of that one and a
      // single check serves all rows.
      EXPECT_EQ(rep->replay.songNotes.size() + rep->replay.songJudgements.size() + rep->replay.ana.anaArray.size(),
                row.count);
      continue;
    }
    EXPECT_EQ(rep, nullptr);
    ASSERT_EQ(logged().size(), before + 1);
    EXPECT_NE(logged().back().find("many.brelReplay"), std::string::npos) << logged().back();
    EXPECT_NE(logged().back().find(row.refusal), std::string::npos) << logged().back();
    // The menu's header is still read: the song's name comes first.
    EXPECT_EQ(Replay::LoadHeader("many.brelReplay")->songName, "Calvorne");
  }
}

// The header reader stops where the header ends: the rest of a replay the
// game writes, however broken, is never read.
TEST_F(ReplayTest, TheHeaderIsReadWithoutTheRestOfTheFile) {
  const fs::path folder = dir_.path / "assets" / "replays";
  ReplayData r;
  r.timestamp = "2026-12-01 10:00:00";
  r.replayGameVer = "1.2";
  r.songName = "Calvorne";
  r.songDiff = 3;
  r.songNotes = {{1000, 0, 2, 12.5}};
  const std::string text = r.toText();
  // The first member after the four header fields in what toText writes. Everything from here on
  // is replaced by text that is not JSON, and LoadReplay failing on the same file confirms that
  // the damage is real.
  const size_t rest = text.find("\"noteSpeed\"");
  ASSERT_NE(rest, std::string::npos);
  writeFile(folder / "cut.brelReplay", text.substr(0, rest) + "not JSON past the header");
  const ReplayData::Header expected{r.timestamp, r.replayGameVer, r.songName, r.songDiff};
  EXPECT_EQ(Replay::LoadHeader("cut.brelReplay"), expected);
  EXPECT_EQ(Replay::LoadReplay("cut.brelReplay"), nullptr);
  // A file of another order is read to its end for the same fields.
  writeFile(folder / "other.brelReplay",
            R"({"songNotes": [[1, 0, 1, 0]], "songName": "Calvorne", "ana": {"songDiff": 0, "x": [{"songName": 1}]},
                "songDiff": 3, "timestamp": "2026-12-01 10:00:00", "replayGameVer": "1.2"})");
  // Only keys of the outermost object count. The songDiff of 0 inside ana comes before the real 3,
  // and the songName of 1 nested deeper comes after the real name, so neither a first nor a last
  // match by key alone would give the expected header.
  EXPECT_EQ(Replay::LoadHeader("other.brelReplay"), expected);
  // A header missing a field keeps the default; no file, no JSON or no
  // object gives nothing, with a line.
  writeFile(folder / "short.brelReplay", R"({"songName": "Calvorne"})");
  // Version and timestamp stay empty here, unlike in a new Replay, which fills in both. The
  // difficulty falls back to 1.
  EXPECT_EQ(Replay::LoadHeader("short.brelReplay"), (ReplayData::Header{"", "", "Calvorne", 1}));
  // The first and the last are valid JSON without being an object, and the middle one is not JSON
  // at all. Each is refused with exactly one line in the log, as is the missing file below.
  for (const auto& [name, body] : {std::pair<std::string, std::string>{"list.brelReplay", "[1]"},
                                   {"text.brelReplay", "nope"},
                                   {"number.brelReplay", "7"}}) {
    writeFile(folder / name, body);
    const size_t before = logged().size();
    EXPECT_FALSE(Replay::LoadHeader(name)) << name;
    EXPECT_EQ(logged().size(), before + 1) << name;
  }
  const size_t before = logged().size();
  EXPECT_FALSE(Replay::LoadHeader("missing.brelReplay"));
  EXPECT_EQ(logged().size(), before + 1);
}

}  // namespace
}  // namespace game::test

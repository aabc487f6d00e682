/*
 * Checks chart loading from JSON text to a typed record and back. Text goes through
 * Song::parseJSONshit or Song::loadFromJsonRAW into a SongData, Song::conversionChecks brings that
 * record up to date, and toChartText writes it out for a second load. Conversion also fills the
 * shared list TimingStruct::AllTimings, so a test reads the segments straight after the call that
 * built them. SongFileTest moves the asset root to a scratch tree for the tests that load by file
 * and folder name. A refusal shows as an empty SongData, an error text and one more logged line.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "ChartFixture.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "game/shell/Paths.h"
#include "platform/assets/Assets.h"

namespace game::test {
namespace {

class SongTest : public ChartFixture {};

// Takes the members of the song record without their braces: the body "bpm": 90 gives {"song":
// {"bpm": 90}}. An empty body gives an empty song record.
std::string chart(const std::string& songBody) { return R"({"song": {)" + songBody + "}}"; }

TEST_F(SongTest, ParsingKeepsEveryKeyAndMarksTheScoreValid) {
  // The note row holds six columns, and the checks below fix their order: time in ms, lane,
  // sustain length, alt flag, beat, note type.
  SongData song = Song::parseJSONshit(chart(R"(
    "song": "Calvorne", "bpm": 150.5, "speed": 2, "validScore": false, "mystery": {"a": [1, 2]},
    "notes": [{"sectionNotes": [[1000, 5, 250.5, true, 4, 2]], "mustHitSection": false, "lengthInSteps": 16,
               "secret": "kept"}])"));
  ASSERT_TRUE(song);
  EXPECT_EQ(song.song(), "Calvorne");
  EXPECT_EQ(song.bpm(), 150.5);
  EXPECT_EQ(song.speed(), 2);
  // The text says false, so parsing itself must set the flag whatever the file holds.
  EXPECT_TRUE(song.validScore());
  EXPECT_TRUE(song.get("mystery").deepEquals(kit::Value(kit::ValueMap{{"a", kit::ValueArray{1, 2}}})));
  ASSERT_EQ(song.sections().size(), 1u);
  const SectionData section = song.sections()[0];
  EXPECT_FALSE(section.mustHitSection());
  EXPECT_EQ(section.text("secret"), "kept");
  const NoteEntry note = section.sectionNotes()[0];
  EXPECT_EQ(note.strumTime(), 1000);
  EXPECT_EQ(note.lane(), 5);
  EXPECT_EQ(note.sustainLength(), 250.5);
  EXPECT_TRUE(note.altNote());
  EXPECT_EQ(note.beat(), 4);
  EXPECT_EQ(note.noteType(), 2);

  // What no part of the game reads survives a save and a new load.
  SongData again = Song::parseJSONshit(song.toChartText());
  // Compared by value with the first record, so the nested list in "mystery" has to come through
  // the save as well.
  EXPECT_TRUE(again.get("mystery").deepEquals(song.get("mystery")));
  EXPECT_EQ(again.sections()[0].text("secret"), "kept");
}

TEST_F(SongTest, FieldsReadByTheChartConversionRules) {
  SongData song = Song::parseJSONshit(chart(R"(
    "needsVoices": 2, "speed": true, "notes": [
      {"mustHitSection": 0.5, "changeBPM": 1, "lengthInSteps": 15.9, "bpm": null},
      {"mustHitSection": true, "lengthInSteps": -3.7, "typeOfSection": false}])"));
  // Numbers and booleans stand in for each other: 2 reads as true here, and true reads as a speed
  // of 1 below.
  EXPECT_TRUE(song.needsVoices());
  EXPECT_EQ(song.speed(), 1);
  EXPECT_EQ(song.bpm(), 0);  // absent
  EXPECT_EQ(song.song(), "");
  EXPECT_FALSE(song.has("noteStyle"));
  const auto sections = song.sections();
  EXPECT_FALSE(sections[0].mustHitSection());  // 0.5 reads as Int 0
  EXPECT_TRUE(sections[0].changeBPM());
  // Fractions are cut toward zero, not floored: 15.9 gives 15, and -3.7 in the next section gives
  // -3 rather than -4.
  EXPECT_EQ(sections[0].lengthInSteps(), 15);
  // An explicit null reads like an absent member, as 0.
  EXPECT_EQ(sections[0].bpm(), 0);
  EXPECT_TRUE(sections[1].mustHitSection());
  EXPECT_EQ(sections[1].lengthInSteps(), -3);
  EXPECT_EQ(sections[1].typeOfSection(), 0);
}

TEST_F(SongTest, OldAltAnimFlagIsCopiedOnlyWhenSet) {
  SongData song = Song::parseJSONshit(chart(R"("notes": [
    {"altAnim": true, "CPUAltAnim": false}, {"altAnim": false, "CPUAltAnim": true},
    {"altAnim": 2}, {"altAnim": 0.5}, {}])"));
  const auto s = song.sections();
  // The old altAnim flag wins over a CPUAltAnim of false in the first section. In the second the
  // old flag is false, so the true already there must stay.
  EXPECT_TRUE(s[0].CPUAltAnim());
  EXPECT_TRUE(s[1].CPUAltAnim());
  EXPECT_EQ(s[2].get("CPUAltAnim").asInt(), 2);  // the same value, not just "true"
  // 0.5 does not count as set, and a section without the old flag gains no member at all, so has()
  // is tested here and not just the value.
  EXPECT_FALSE(s[3].has("CPUAltAnim"));
  EXPECT_FALSE(s[4].has("CPUAltAnim"));
}

TEST_F(SongTest, TextsThatAreNoChart) {
  struct Case {
    const char* text;
    bool loads;
  };
  // The text is cut after its last brace before it is parsed. Junk without a brace is therefore
  // harmless, while junk holding one stays in the text and spoils it, as does one brace too many.
  // The last row has no closing brace, so the cut leaves nothing of it.
  const Case cases[] = {
      {R"({"song": {"song": "a"}})", true},
      {R"({"song": {"song": "a"}} junk after)", true},
      {R"({"song": {"song": "a"}} trailing text } )", false},  // the last "}" is inside the junk
      {R"({"song": {"song": "a"}}} )", false},
      {"abc", false},
      {"", false},
      {R"({"notsong": {}})", false},
      {R"({"song": 3})", false},
      {R"([{"song": {}}])", false},
      {R"({"song": {"song": "a")", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    SongData song = Song::loadFromJsonRAW(c.text, &error);
    EXPECT_EQ(static_cast<bool>(song), c.loads);
    // The error is filled exactly when the load fails; a good load must leave it empty.
    EXPECT_EQ(error.empty(), c.loads);
  }
  // Damage deep enough to exhaust the stack if it were followed.
  const std::string deep = R"({"song": {"x": )" + std::string(200000, '[') + std::string(200000, ']') + "}}";
  // This refusal makes nine logged lines, after one for each of the eight rows above marked false.
  EXPECT_FALSE(Song::loadFromJsonRAW(deep));
  // One line per broken chart, and the program goes on.
  EXPECT_EQ(logged().size(), 9u);
  // A chart nests at most 64 levels, the document and the song record
  // included.
  for (const auto& [levels, loads] : {std::pair<size_t, bool>{62, true}, {63, false}}) {
    // With the document and the song record counted, 62 lists make 64 levels and load; 63 make 65
    // and are refused.
    SCOPED_TRACE(testing::Message() << levels << " levels under the song record");
    const std::string text =
        R"({"song": {"x": )" + std::string(levels, '[') + std::string(levels, ']') + R"(, "song": "deep"}})";
    std::string error;
    EXPECT_EQ(static_cast<bool>(Song::loadFromJsonRAW(text, &error)), loads) << error;
    if (!loads) {
      EXPECT_NE(error.find("more than 64 levels"), std::string::npos) << error;
    }
  }
}

TEST_F(SongTest, GarbageAfterTheLastBraceIsDropped) {
  // The NUL is appended as a single char so that it becomes part of the string; inside the literal
  // it would end the text there. The escape \x01 stops before the "g", which is no hex digit.
  std::string text = std::string(R"({"song": {"song": "a", "bpm": 90}})") + '\0' + "\x01garbage";
  SongData song = Song::loadFromJsonRAW(text);
  ASSERT_TRUE(song);
  EXPECT_EQ(song.bpm(), 90);
  // Without a brace nothing is kept, rather than the whole text.
  EXPECT_EQ(Song::cutAfterLastBrace("no brace at all"), "");
  // A long tail is cut in one go.
  EXPECT_EQ(Song::cutAfterLastBrace("{}" + std::string(1 << 20, 'x')), "{}");
}

// Gives each test an asset tree of its own, so that a chart is found only if the test wrote it.
// The asset root is shared by the whole process and has to be put back afterwards.
class SongFileTest : public SongTest {
 protected:
  // The old root is saved before it is replaced. The current level is shared state too, and is
  // cleared so that a level set by an earlier test cannot affect which path a name leads to.
  void SetUp() override {
    SongTest::SetUp();
    previousRoot_ = kit::Assets::root();
    kit::Assets::setRoot(tree_.path);
    Paths::currentLevel.reset();
  }
  // Restores the root while the scratch folder still exists, since members are destroyed only
  // after TearDown has run. Later tests would otherwise look for their assets in this test's
  // folder.
  void TearDown() override {
    kit::Assets::setRoot(previousRoot_);
    SongTest::TearDown();
  }
  // The file name is relative to assets/data and may climb out of it with "..". Missing folders
  // are made first, because opening a stream does not create them. The stream is a temporary, so
  // the text is flushed and the file closed when the statement ends.
  void write(const std::string& file, const std::string& text) {
    auto path = tree_.path / "assets" / "data" / file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

 private:
  ScratchFolder tree_;
  std::filesystem::path previousRoot_;
};

TEST_F(SongFileTest, FolderAndFileNamesFollowTheSongFolderRule) {
  write("quarryclash/quarry-clash-hard.json", chart(R"("song": "quarry")"));
  write("lumen/lumen-fair.json", chart(R"("song": "lumen")"));
  write("some-song/some song.json", chart(R"("song": "some")"));
  // Blanks and line breaks around the document must not stop it from loading.
  write("calvorne/calvorne-hard.json", "  \n" + chart(R"("song": "calvorne")") + "\n\n");
  struct Case {
    const char* file;
    const char* folder;
    const char* song;
  };
  // The file name is only lower-cased, its blank and dashes kept: "Some Song" reads "some
  // song.json". The folder name is mapped separately: "Some Song" becomes some-song, "Quarry
  // Clash" becomes quarryclash and "Lumen-Fair" becomes lumen.
  for (const Case& c : {Case{"Quarry-Clash-Hard", "Quarry Clash", "quarry"}, Case{"Lumen-Fair", "Lumen-Fair", "lumen"},
                        Case{"Some Song", "Some Song", "some"}, Case{"Calvorne-hard", "calvorne", "calvorne"}}) {
    SCOPED_TRACE(c.file);
    SongData song = Song::loadFromJson(c.file, c.folder);
    ASSERT_TRUE(song);
    EXPECT_EQ(song.song(), c.song);
    EXPECT_TRUE(song.validScore());
  }
}

TEST_F(SongFileTest, MissingOrBrokenFileGivesNullAndOneLine) {
  write("broken/broken.json", "{\"song\": [");
  std::string error;
  EXPECT_FALSE(Song::loadFromJson("nothere", "nothere", &error));
  // The message names the path that was tried, for a file that is missing as well as for one that
  // is there but does not parse.
  EXPECT_NE(error.find("assets/data/nothere/nothere.json"), std::string::npos) << error;
  EXPECT_FALSE(Song::loadFromJson("broken", "broken", &error));
  EXPECT_NE(error.find("assets/data/broken/broken.json"), std::string::npos) << error;
  EXPECT_EQ(logged().size(), 2u);
}

// A song list, a replay or a chart names its song: the name picks one folder
// of the song folders and one chart in it, and is refused (one line) where it
// would lead to another file of the tree, here a chart beside them.
TEST_F(SongFileTest, ASongNameThatLeadsOutOfTheSongFoldersIsRefused) {
  // From assets/data this lands in assets/elsewhere. It is a good chart that exists, so the rows
  // that name it can fail only because of the name and not because nothing was found.
  write("../elsewhere/elsewhere.json", chart(R"("song": "elsewhere")"));
  write("calvorne/calvorne.json", chart(R"("song": "calvorne")"));
  write("named/slash.json", chart(R"("song": "a/b")"));
  write("named/colon.json", chart(R"("song": "song:x")"));
  write("named/unnamed.json", chart(R"("bpm": 120)"));
  // The two long names sit on either side of the limit: MAX_NAME bytes still load, and one byte
  // more is refused.
  write("named/longest.json", chart(R"("song": ")" + std::string(Paths::MAX_NAME, 'n') + "\""));
  write("named/longer.json", chart(R"("song": ")" + std::string(Paths::MAX_NAME + 1, 'n') + "\""));
  struct Case {
    const char* what;
    std::string file, folder;
    // A part of the expected message; the test searches for it instead of comparing the whole
    // text.
    const char* why;  // nullptr: the chart loads
  };
  const char* separator = "the song's folder name is refused, it holds a path separator";
  // The names holding NUL are built with a length, because a std::string made from a bare literal
  // would stop at the NUL. "calvorne", the NUL and "x" make 8 + 1 + 1 = 10 bytes.
  const Case cases[] = {
      {"a plain song", "calvorne", "calvorne", nullptr},
      {"a folder climbing out", "elsewhere", "../elsewhere", separator},
      {"a folder of two names", "calvorne", "calvorne/.", separator},
      {"a folder holding NUL", "calvorne", std::string("calvorne\0x", 10), "it holds a NUL character"},
      {"a folder \"..\"", "elsewhere/elsewhere", "..", "the song's folder name is refused, it is \".\" or \"..\""},
      {"a file climbing out", "../../elsewhere/elsewhere", "calvorne", "the chart's file name holds a path separator"},
      {"a file with a backslash", "..\\calvorne", "calvorne", "the chart's file name holds a path separator"},
      {"a file holding NUL", std::string("calvorne\0", 9), "calvorne",
       "the chart's file name holds a path separator or a NUL character"},
      // The chart's own song name, which the play takes its folder from.
      {"a song name holding a separator", "slash", "named",
       "the chart's song name \"a/b\" names no song folder, it holds a path separator"},
      {"a song name holding a library prefix", "colon", "named", "names no song folder, it holds a library prefix"},
      {"no song name", "unnamed", "named", "the chart's song name \"\" names no song folder, it is empty"},
      {"a song name of the longest", "longest", "named", nullptr},
      {"a song name one byte longer", "longer", "named", "names no song folder, it is longer than 200 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log grows over all rows, so each row is measured against the count at its own start.
    const size_t before = logged().size();
    std::string error;
    const SongData song = Song::loadFromJson(c.file, c.folder, &error);
    if (!c.why) {
      ASSERT_TRUE(song) << error;
      // Only one row in the folder "named" loads, the one with the longest name, so the folder is
      // enough to tell which song name to expect.
      EXPECT_EQ(song.song(), c.folder == "named" ? std::string(Paths::MAX_NAME, 'n') : "calvorne");
      EXPECT_EQ(logged().size(), before);
      continue;
    }
    EXPECT_FALSE(song) << "read " << song.song();
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    ASSERT_EQ(logged().size(), before + 1);
    // The caller and the log get the same text.
    EXPECT_EQ(logged().back(), error);
  }
}

// A chart file is read up to 32 MB, its last byte included.
TEST_F(SongFileTest, AChartFileOfTheLargestSizeIsReadAndOneByteMoreIsRefused) {
  // A small chart that is padded below; its content stays the same for both sizes.
  const std::string text = chart(R"("song": "big")");
  for (const size_t size : {Song::MAX_CHART_BYTES, Song::MAX_CHART_BYTES + 1}) {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    // Blanks after the last brace bring the file to exactly the wanted size and leave the chart's
    // meaning alone, so only the size can decide the result.
    write("big/big.json", text + std::string(size - text.size(), ' '));
    std::string error;
    const SongData song = Song::loadFromJson("big", "big", &error);
    if (size <= Song::MAX_CHART_BYTES) {
      ASSERT_TRUE(song) << error;
      EXPECT_EQ(song.song(), "big");
    } else {
      EXPECT_FALSE(song);
      EXPECT_NE(error.find("over 32 MB"), std::string::npos) << error;
    }
  }
}

// An old chart: 100 bpm, no events, no version, three-column notes.
std::string oldChart(const std::string& extraSection = "") {
  // The extra text lands inside the third section, after its note list, so it has to start with a
  // comma. At 100 bpm a beat lasts 600 ms, which puts the note at 1500 ms on beat 2.5 and the one
  // at 7500 ms on beat 12.5.
  return chart(R"("song": "old", "bpm": 100, "notes": [
    {"sectionNotes": [[0, 0, 0]]}, {"sectionNotes": [[1500, 1, 0], [3000, 2]]},
    {"sectionNotes": [[5000, 3, 100]])" + extraSection + R"(},
    {"sectionNotes": [[7500, 4, 0]]}])");
}

TEST_F(SongTest, ConversionBringsAnOldChartUpToDate) {
  SongData song = Song::conversionChecks(Song::parseJSONshit(oldChart()));
  // A chart without an event list gets one tempo event at beat 0, made from its own bpm; the
  // single segment below is built from it.
  EXPECT_EQ(song.events(), std::vector<Event>{Event("Init BPM", 0, 100, "BPM Change")});
  ASSERT_EQ(TimingStruct::AllTimings.size(), 1u);
  EXPECT_EQ(TimingStruct::AllTimings[0]->bpm, 100);
  EXPECT_EQ(TimingStruct::AllTimings[0]->startBeat, 0);
  EXPECT_EQ(song.noteStyle(), "normal");
  EXPECT_EQ(song.gfVersion(), "gf");
  EXPECT_EQ(song.chartVersion(), "BQE1");
  const NoteEntry note = song.sections()[1].sectionNotes()[0];
  // Three columns become five: an alt flag of false is filled in, then the beat worked out from
  // the time, 1500 / 600 = 2.5.
  ASSERT_EQ(note.size(), 5u);
  EXPECT_TRUE(note.at(3).isBool());
  EXPECT_FALSE(note.altNote());
  EXPECT_DOUBLE_EQ(note.beat(), 2.5);
  // This note had only two columns, so its sustain length is filled in too. Its beat is 3000 / 600
  // = 5.
  const NoteEntry two = song.sections()[1].sectionNotes()[1];
  EXPECT_EQ(two.size(), 5u);
  EXPECT_DOUBLE_EQ(two.beat(), 5);
}

TEST_F(SongTest, SectionTempoChangesBecomeEventsForLaterRebuilds) {
  SongData song = Song::conversionChecks(Song::parseJSONshit(oldChart(R"(, "changeBPM": true, "bpm": 200)")));
  // The new event carries the section's index, 2, in its name and sits on that section's first
  // beat, 2 * 4 = 8.
  const std::vector<Event> expected = {Event("Init BPM", 0, 100, "BPM Change"),
                                       Event("QVX BPM Change 2", 8, 200, "BPM Change")};
  EXPECT_EQ(song.events(), expected);
  // The new event takes no part in this call's segments: later notes are
  // still timed at 100.
  EXPECT_EQ(TimingStruct::AllTimings.size(), 1u);
  // 7500 / 600 = 12.5. Had the change at beat 8 (4800 ms) counted already, the remaining 2700 ms
  // at 300 ms per beat would give beat 17.
  EXPECT_DOUBLE_EQ(song.sections()[3].sectionNotes()[0].beat(), 12.5);
}

TEST_F(SongTest, ConvertingAgainAddsNoDuplicateTempoEvents) {
  SongData song = Song::conversionChecks(Song::parseJSONshit(oldChart(R"(, "changeBPM": true, "bpm": 200)")));
  // Section 2 still has its changeBPM flag here, so the conversion must recognise the event it
  // added before, or the list would grow to three.
  Song::conversionChecks(song);
  EXPECT_EQ(song.events().size(), 2u);
  // As the editor does: save, load, convert.
  SongData reloaded = Song::conversionChecks(Song::parseJSONshit(song.toChartText()));
  const std::vector<Event> expected = {Event("Init BPM", 0, 100, "BPM Change"),
                                       Event("QVX BPM Change 2", 8, 200, "BPM Change")};
  EXPECT_EQ(reloaded.events(), expected);
  // On this load the event at beat 8 was in the list before the segments were built, so there are
  // two segments where the first conversion had one.
  EXPECT_EQ(TimingStruct::AllTimings.size(), 2u);
}

TEST_F(SongTest, EventListWithoutTempoLeavesTheChartUnconverted) {
  // An event list that is present but empty is not the same as none: no tempo event is made from
  // bpm. Without a segment there is no beat to compute, so the note keeps its three columns and
  // the chart gets no version.
  SongData song = Song::conversionChecks(Song::parseJSONshit(chart(R"("bpm": 100, "eventObjects": [],
      "notes": [{"sectionNotes": [[1500, 1, 0]]}])")));
  EXPECT_TRUE(TimingStruct::AllTimings.empty());
  EXPECT_FALSE(song.has("chartVersion"));
  EXPECT_EQ(song.sections()[0].sectionNotes()[0].size(), 3u);
  // Once the chart has a tempo, the next load converts its notes.
  song.setEvents({Event("Init BPM", 0, 100, "BPM Change")});
  // The version was still missing, so the notes count as unconverted and get their beats now: 1500
  // / 600 = 2.5.
  SongData reloaded = Song::conversionChecks(Song::parseJSONshit(song.toChartText()));
  EXPECT_EQ(reloaded.chartVersion(), "BQE1");
  EXPECT_DOUBLE_EQ(reloaded.sections()[0].sectionNotes()[0].beat(), 2.5);
}

TEST_F(SongTest, FirstTempoAfterBeatZeroSkipsEverySection) {
  SongData song = Song::conversionChecks(Song::parseJSONshit(chart(R"("bpm": 100,
      "eventObjects": [{"name": "late", "position": 4, "value": 100, "type": "BPM Change"}],
      "notes": [{"sectionNotes": [[1500, 1, 0]]}, {"sectionNotes": [[3000, 1, 0]], "changeBPM": true, "bpm": 50}])")));
  // The second section starts at beat 4, where a segment does exist, yet it stays as it was and
  // its changeBPM adds no event. One untimed section at the front leaves the whole chart
  // unconverted.
  EXPECT_EQ(song.sections()[1].sectionNotes()[0].size(), 3u);
  EXPECT_EQ(song.events().size(), 1u);
}

TEST_F(SongTest, EditorChartsKeepTheirNoteColumns) {
  SongData song = Song::conversionChecks(Song::parseJSONshit(chart(R"("bpm": 100, "chartVersion": "2",
      "notes": [{"sectionNotes": [[1500, 1, 0, true, 99]]}])")));
  const NoteEntry note = song.sections()[0].sectionNotes()[0];
  EXPECT_TRUE(note.altNote());
  // At 100 bpm the beat for 1500 ms would be 2.5. The 99 stays because version "2" marks notes
  // whose columns are already complete; only the version itself is rewritten.
  EXPECT_EQ(note.beat(), 99);
  EXPECT_EQ(song.chartVersion(), "BQE1");
}

TEST_F(SongTest, EventObjectsBecomeTypedAndKeepUnknownTypes) {
  SongData song = Song::conversionChecks(Song::parseJSONshit(chart(R"("bpm": 100, "noteStyle": "pixel",
      "eventObjects": [{"name": "Init BPM", "position": 0, "value": 100, "type": "BPM Change"},
                       {"name": "fast", "position": 8, "value": 2, "type": "Scroll Speed Change"},
                       {"type": "Flash"}, 7])")));
  // An event without some members gets an empty name and zeros, and the bare 7 becomes an event
  // with nothing set. Neither is dropped, so the positions in the list hold.
  const std::vector<Event> expected = {Event("Init BPM", 0, 100, "BPM Change"),
                                       Event("fast", 8, 2, "Scroll Speed Change"), Event("", 0, 0, "Flash"),
                                       Event("", 0, 0, "")};
  EXPECT_EQ(song.events(), expected);
  EXPECT_EQ(song.noteStyle(), "pixel");
  // Position 8 was written as a whole number. Conversion stores the events back into the record in
  // typed form, which makes it a float.
  EXPECT_TRUE(song.get("eventObjects").asArray()->at(1).get("position").isFloat());
}

TEST_F(SongTest, RecordsWithoutListsConvert) {
  struct Case {
    const char* body;
    const char* version;
  };
  // Sections, note lists and notes of the wrong kind do not stop the conversion; the chart still
  // gets its version. In the last row an absent version reads as empty text.
  for (const Case& c : {Case{R"("bpm": 100)", "BQE1"},
                        Case{R"("bpm": 100, "notes": [{}, {"sectionNotes": null}, 3, {"sectionNotes": [7, [1]]}])", "BQE1"},
                        // An event list that is no list holds no tempo.
                        Case{R"("bpm": 100, "notes": 5, "eventObjects": "x")", ""}}) {
    SCOPED_TRACE(c.body);
    SongData song = Song::conversionChecks(Song::parseJSONshit(chart(c.body)));
    EXPECT_EQ(song.chartVersion(), c.version);
  }
}

TEST_F(SongTest, SectionTimesFollowTheTempoSegments) {
  SongData song = SongData::create();
  // Each section is made with a tempo of 120, but the times below come from the segments alone:
  // section 1 runs at 240.
  for (int i = 0; i < 3; ++i) song.addSection(SectionData::create(120));
  TimingStruct::rebuildFromEvents({Event("a", 0, 120, "BPM Change"), Event("b", 4, 240, "BPM Change")});
  EXPECT_TRUE(song.updateSectionTimes());
  const auto s = song.sections();
  EXPECT_EQ(s[0].startTime(), 0);
  // Four beats at 120 bpm take 4 * 500 = 2000 ms. The next four at 240 take 4 * 250 = 1000 ms, so
  // section 1 ends at 3000. The last section has no successor and ends at infinity.
  EXPECT_EQ(s[0].endTime(), 2000);
  EXPECT_EQ(s[1].startTime(), 2000);
  EXPECT_EQ(s[1].endTime(), 3000);
  EXPECT_EQ(s[2].startTime(), 3000);
  EXPECT_EQ(s[2].endTime(), std::numeric_limits<double>::infinity());

  TimingStruct::clearTimings();
  // The only segment starts at beat 4, so section 0 at beat 0 has no time and the call reports
  // failure.
  TimingStruct::addTiming(4, 120, -1, 0);
  EXPECT_FALSE(song.updateSectionTimes());
}

TEST_F(SongTest, NewEditorChartHasTheEditorDefaults) {
  SongData song = SongData::create();
  EXPECT_EQ(song.song(), "Test");
  EXPECT_EQ(song.bpm(), 150);
  EXPECT_EQ(song.player2(), "dad");
  // This is the version whose note columns conversion leaves alone, so the beats the editor stores
  // are kept.
  EXPECT_EQ(song.chartVersion(), "2");
  EXPECT_FALSE(song.validScore());
  EXPECT_TRUE(song.needsVoices());
  SectionData section = SectionData::create(song.bpm());
  EXPECT_EQ(section.lengthInSteps(), 16);
  EXPECT_TRUE(section.mustHitSection());
  EXPECT_EQ(section.endTime(), std::numeric_limits<double>::infinity());
  // Infinity has no JSON form: it is saved as null.
  song.addSection(section);
  // The text searched for has no blank after the colon, so it depends on the compact form that an
  // indent of -1 gives.
  EXPECT_NE(song.toChartText(-1).find("\"endTime\":null"), std::string::npos);
}

}  // namespace
}  // namespace game::test

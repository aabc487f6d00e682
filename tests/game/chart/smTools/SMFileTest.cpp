/*
 * Checks the way of a StepMania file from its text lines to a game chart. The SMFile constructor
 * reads the header and the measures, convertToQVX times the notes, writes the chart and returns
 * its text, and keptConversion decides whether an earlier result can be used again. Reading a
 * header also rebuilds the shared TimingStruct::AllTimings, so the tests convert one file before
 * they construct the next. A file refused while it is read has isValid false, no measures and one
 * alert. Helper functions build the input lines, so that a test states only what differs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/chart/ChartFixture.h"
#include "game/chart/ChartLimits.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "game/chart/smTools/SMFile.h"
#include "platform/assets/Assets.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The lines of a .sm file: header tag lines, a blank line, the comment line,
// "#NOTES:", the chart type line, four lines the reader skips, then the body.
std::vector<std::string> smLines(const std::vector<std::string>& header, const std::vector<std::string>& body,
                                 const std::string& chartType = "     dance-single:") {
  std::vector<std::string> lines = header;
  for (const char* l : {"", "//---------------dance-single - ----------------", "#NOTES:"}) lines.emplace_back(l);
  lines.push_back(chartType);
  for (const char* l : {"     :", "     Hard:", "     5:", "     0,0,0,0,0:"}) lines.emplace_back(l);
  lines.insert(lines.end(), body.begin(), body.end());
  return lines;
}

std::vector<std::string> tags(const std::string& bpms = "0.000=120.000", const std::string& offset = "0.000") {
  // The second colon in the title and the blank in the music name are there to be changed by the
  // reader: it yields "Re" and "My_Song.OGG".
  return {"#TITLE:Re:Zero;", "#SUBTITLE:ignored;", "#MUSIC:My Song.OGG;", "#OFFSET:" + offset + ";",
          "#BPMS:" + bpms + ";"};
}

// `count` empty four-row measures followed by the given rows.
std::vector<std::string> afterMeasures(int count, std::vector<std::string> rows) {
  std::vector<std::string> body;
  // A measure is four beats, so the given rows start at beat 4 * count.
  for (int i = 0; i < count; ++i) body.insert(body.end(), {"0000", "0000", "0000", "0000", ","});
  body.insert(body.end(), rows.begin(), rows.end());
  return body;
}

// Each test writes its converted chart into a folder of its own, so a file found there can only
// come from that test.
class SMFileTest : public ChartFixture {
 protected:
  // Converts and returns the parsed chart, or nothing when the conversion is refused. On the way
  // it checks that the file on disk holds the same bytes as the returned text, so the tests built
  // on it need to look at only one of the two.
  std::optional<json> convert(SMFile& file) {
    std::optional<std::string> text = file.convertToQVX((out_.path / "converted.json").string());
    if (!text) return std::nullopt;
    std::ifstream in(out_.path / "converted.json");
    // Stream buffer iterators read every byte, blanks and line breaks included, where the >>
    // operator would skip them.
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(written, *text);
    return json::parse(*text);
  }
  bool written() const { return fs::exists(out_.path / "converted.json"); }

  ScratchFolder out_;
};

TEST_F(SMFileTest, HeaderTagsAndMeasures) {
  // The row after the ";" must not be read, since the semicolon ends the chart.
  SMFile file(smLines(tags(), {"1000", "0M00", "0000", "0001", ",", "0000", ";", "1111"}));
  EXPECT_TRUE(file.isValid);
  EXPECT_FALSE(file.isDouble);
  EXPECT_TRUE(alerts.empty());
  EXPECT_EQ(file.header->TITLE, "Re");  // a value is cut at its own colon
  EXPECT_EQ(file.header->MUSIC, "My_Song.OGG");
  EXPECT_EQ(file.header->OFFSET, "0.000");
  EXPECT_EQ(file.header->BPMS, "0.000=120.000");
  ASSERT_EQ(file.measures.size(), 2u);
  // The separator line leaves an empty string at the end of each measure's rows. It adds no notes:
  // four rows of four columns give 16.
  EXPECT_EQ(file.measures[0]._measure, (std::vector<std::string>{"1000", "0M00", "0000", "0001", ""}));
  ASSERT_EQ(file.measures[0].notes().size(), 16u);
  // Notes are stored row by row, so index 5 is row 1, column 1: 1 * 4 + 1.
  EXPECT_EQ(file.measures[0].notes()[5].data, "M");
  EXPECT_EQ(file.measures[0].notes()[5].lane, 1);
  EXPECT_EQ(file.measures[1]._measure, (std::vector<std::string>{"0000", ""}));
}

TEST_F(SMFileTest, TempoListSpreadOverLinesBuildsChainedSegments) {
  // The tempo list runs on over further lines until the one with the semicolon, and the parts are
  // joined before they are split at the commas.
  SMFile file(smLines({"#TITLE:t;", "#MUSIC:a.ogg;", "#OFFSET:0.5;", "#BPMS:0.000=120.000", ",64.000=150.000", ";"},
                      {"0000", ","}));
  ASSERT_TRUE(file.isValid);
  ASSERT_EQ(TimingStruct::AllTimings.size(), 2u);
  const TimingStruct& a = *TimingStruct::AllTimings[0];
  const TimingStruct& b = *TimingStruct::AllTimings[1];
  EXPECT_EQ(a.startBeat, 0);
  EXPECT_EQ(a.endBeat, 64);
  // 64 beats at 120 bpm take 32 seconds. The offset of 0.5 moves the start to -0.5, so the second
  // segment begins at 32 - 0.5 = 31.5 seconds and at step 64 * 4 = 256.
  EXPECT_EQ(a.length, 32);
  EXPECT_EQ(a.startTime, -0.5);
  EXPECT_EQ(b.startBeat, 64);
  EXPECT_EQ(b.startStep, 256);
  EXPECT_EQ(b.startTime, 31.5);
  const std::vector<Event> events = {Event("0SM", 0, 120, "BPM Change"), Event("64SM", 64, 150, "BPM Change")};
  EXPECT_EQ(file.header->changeEvents, events);
  EXPECT_EQ(file.header->getBPM(64), 150);
  // A tempo holds from its own beat on, so just before beat 64 the first one still counts. A beat
  // before the whole list also gets the first entry.
  EXPECT_EQ(file.header->getBPM(63.9), 120);
  EXPECT_EQ(file.header->getBPM(-1), 120);
}

TEST_F(SMFileTest, EventNamesRoundTheBeat) {
  SMHeader header({"#BPMS:0=100,4.5=120,7.25=90"});
  // Halves round up, so 4.5 gives "5SM", while 7.25 goes down to "7SM".
  EXPECT_EQ(header.changeEvents[1].name, "5SM");
  EXPECT_EQ(header.changeEvents[2].name, "7SM");
  // The last entry in list order wins, sorted or not.
  SMHeader unsorted({"#BPMS:8=200,0=100"});
  EXPECT_EQ(unsorted.getBPM(10), 100);
  // No entry starts at or before beat -5, so the first one in the list answers, although its own
  // beat is 8.
  EXPECT_EQ(unsorted.getBPM(-5), 200);
}

TEST_F(SMFileTest, CarriageReturnsStayInTheRows) {
  // The separator is recognised with a carriage return behind it too.
  SMFile file(smLines(tags(), {"1000\r", "0000\r", ",\r"}));
  ASSERT_TRUE(file.isValid);
  // Each row is five characters long with its carriage return, and each character becomes a note,
  // so two rows give ten. The return sits in lane 4, one past the real columns.
  ASSERT_EQ(file.measures[0].notes().size(), 10u);
  EXPECT_EQ(file.measures[0].notes()[4].data, "\r");
  EXPECT_EQ(file.measures[0].notes()[4].lane, 4);
}

TEST_F(SMFileTest, FilesTheReaderRefuses) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* title;
    const char* message;
  };
  // A complete chart followed by a second "#NOTES:" line, built by a lambda that is called on the
  // spot.
  const std::vector<std::string> twoNotes = [] {
    auto l = smLines(tags(), {"0000", ","});
    l.push_back("#NOTES:");
    return l;
  }();
  // The first two columns are the file and its name, the others the expected alert. The title
  // holds the song's title in parentheses once a header could be read, and nothing in them when
  // the header has no title; where no header was read to its end, the parentheses are missing.
  const Case cases[] = {
      {"second line is the comment", {"#TITLE:x;", "// comment", "#NOTES:", "     dance-single:"}, "SM File loading ()",
       "The music MUST be an OGG File, make sure the sm file has the right music property."},
      {"two charts", twoNotes, "SM File loading (Re)", "The chart must only have 1 difficulty, this one has 2"},
      {"mp3", smLines({"#TITLE:t;", "#MUSIC:a.mp3;", "#BPMS:0=120;"}, {}), "SM File loading (t)",
       "The music MUST be an OGG File, make sure the sm file has the right music property."},
      {"solo", smLines(tags(), {}, "     dance-solo:"), "SM File loading (Re)",
       "The file you are loading is neither a Dance Double chart or a Dance Single chart"},
      {"no comment line", {"#TITLE:t;", "#MUSIC:a.ogg;", "#BPMS:0=120;"}, "SM File loading",
       "Failure to load file.\n"},
      {"ends after the comment", {"#TITLE:t;", "#MUSIC:a.ogg;", "#BPMS:0=120;", "", "//"}, "SM File loading",
       "Failure to load file.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    alerts.clear();
    // Cleared for each row, so the count after the loop shows only what the last row built.
    TimingStruct::clearTimings();
    SMFile file(c.lines);
    EXPECT_FALSE(file.isValid);
    EXPECT_TRUE(file.measures.empty());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, c.title);
    // Only the start of the message is compared, as long as the expected text; more may follow it.
    EXPECT_EQ(alerts[0].message.substr(0, std::string(c.message).size()), c.message);
  }
  // The tempo segments are built before the checks, and stay.
  EXPECT_EQ(TimingStruct::AllTimings.size(), 1u);
}

TEST_F(SMFileTest, DoubleChartsNeedTheColon) {
  SMFile twin(smLines(tags(), {"00000000", ","}, "     dance-double:"));
  EXPECT_TRUE(twin.isValid);
  EXPECT_TRUE(twin.isDouble);
  // Without its colon "dance-double" is not recognised, while "dance-single" is. The line
  // therefore counts as single and its rows have four columns.
  SMFile single(smLines(tags(), {"0000", ","}, "     dance-single dance-double"));
  EXPECT_TRUE(single.isValid);
  EXPECT_FALSE(single.isDouble);
}

TEST_F(SMFileTest, SeparatorsInARowGiveAnEmptyMeasure) {
  // The second comma closes a measure without rows, which still takes its place in the list:
  // dropping it would move everything after it forward by four beats.
  SMFile file(smLines(tags(), {"1000", ",", ",", "0100", ";", "0010"}));
  ASSERT_EQ(file.measures.size(), 3u);
  EXPECT_EQ(file.measures[1]._measure, std::vector<std::string>{""});
  EXPECT_TRUE(file.measures[1].notes().empty());
}

// The asset root moved to a folder of the test's own, and put back.
struct RootAt {
  // The member is initialised before the constructor's body runs, so it holds the root from before
  // the change. The destructor puts it back even when a failed assertion leaves the test early.
  fs::path previous = kit::Assets::root();
  explicit RootAt(const fs::path& root) { kit::Assets::setRoot(root); }
  ~RootAt() { kit::Assets::setRoot(previous); }
};

bool loggedHas(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

TEST_F(SMFileTest, LoadFileReadsOnlyBoundedRegularFilesOfTheTree) {
  const fs::path tree = out_.path / "tree";
  const fs::path outside = out_.path / "outside";
  fs::create_directories(tree / "sm");
  fs::create_directories(outside);
  // The four blank lines after the chart type are the ones the reader skips, so the row "1001" is
  // the first of the body.
  const std::string chart = "#TITLE:t;\n#MUSIC:a.ogg;\n#BPMS:0=120;\n\n//\n#NOTES:\n dance-single:\n\n\n\n\n1001\n;\n";
  std::ofstream(tree / "sm" / "song.sm", std::ios::binary) << chart;
  std::ofstream(outside / "song.sm", std::ios::binary) << chart;
  // The link lies inside the tree and points to a good chart, so only the place it leads to can be
  // the reason for refusing it.
  fs::create_symlink(outside / "song.sm", tree / "sm" / "linked.sm");
  // Sparse: a file one byte over the limit takes no room on the disk.
  std::ofstream(tree / "sm" / "huge.sm", std::ios::binary) << chart;
  fs::resize_file(tree / "sm" / "huge.sm", SMFile::MAX_BYTES + 1);
  fs::create_directories(tree / "sm" / "folder.sm");
  // Set once the files are in place; from here on ids are resolved against this folder.
  RootAt root(tree);

  struct Case {
    const char* id;
    const char* message;  // a part of the line that names why; none when read
  };
  // The rows after the first are refused for different reasons, each with its own message.
  // /dev/zero never ends, so an attempt to read it whole would not come back.
  const Case cases[] = {
      {"sm/song.sm", nullptr},
      {"sm/none.sm", "StepMania file sm/none.sm could not be read"},
      {"sm/linked.sm", "leads outside the asset folder: sm/linked.sm"},
      {"sm/huge.sm", "StepMania file sm/huge.sm could not be read: it is larger than 8388608 bytes"},
      {"sm/folder.sm", "StepMania file sm/folder.sm could not be read: it is not a regular file"},
      {"/dev/zero", "leads outside the asset folder: /dev/zero"},
      {"../outside/song.sm", "leads outside the asset folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const size_t before = logged().size();
    auto file = SMFile::loadFile(c.id);
    if (!c.message) {
      ASSERT_NE(file, nullptr);
      EXPECT_TRUE(file->isValid);
      EXPECT_EQ(file->measures[0]._measure[0], "1001");
      EXPECT_EQ(logged().size(), before);
      continue;
    }
    EXPECT_EQ(file, nullptr);
    // Copies just the lines logged for this row, so that both their text and their number can be
    // checked.
    const std::vector<std::string> lines(logged().begin() + static_cast<std::ptrdiff_t>(before), logged().end());
    EXPECT_TRUE(loggedHas(lines, c.message)) << (lines.empty() ? "nothing logged" : lines.back());
    EXPECT_EQ(lines.size(), 1u) << "one line for one refusal";
  }
}

TEST_F(SMFileTest, TheMusicIsNamedInsideTheSongsFolderOrRefused) {
  struct Case {
    const char* music;
    std::optional<std::string> id;
    const char* why;
  };
  // A path may go down into folders of the song but not leave it. "a/../../song.ogg" starts
  // inside, yet climbs two levels after going down one. The row with two leading backslashes is a
  // network path, which counts as absolute.
  const Case cases[] = {
      {"song.ogg", "assets/sm/x/song.ogg", nullptr},
      {"audio/song.ogg", "assets/sm/x/audio/song.ogg", nullptr},
      {"/dev/zero.ogg", std::nullopt, "it is an absolute path"},
      {"/etc/hostname.ogg", std::nullopt, "it is an absolute path"},
      {"\\\\server\\share.ogg", std::nullopt, "it is an absolute path"},
      {"../other/song.ogg", std::nullopt, "it leads out of the song's folder"},
      {"a/../../song.ogg", std::nullopt, "it leads out of the song's folder"},
      {"song\x01.ogg", std::nullopt, "control character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    SMFile file(smLines({"#TITLE:t;", std::string("#MUSIC:") + c.music + ";", "#BPMS:0=120;"}, {"1000", ";"}));
    ASSERT_TRUE(file.header);
    // Counted after the file was constructed, so lines logged while reading it do not matter here.
    const size_t before = logged().size();
    // The id is the song's folder joined with the music name, or nothing when the name is refused.
    EXPECT_EQ(file.musicId("assets/sm/x"), c.id);
    if (!c.why) {
      EXPECT_EQ(logged().size(), before);
      continue;
    }
    ASSERT_EQ(logged().size(), before + 1);
    EXPECT_NE(logged().back().find(c.why), std::string::npos) << logged().back();
    EXPECT_NE(logged().back().find("assets/sm/x"), std::string::npos) << "the line names the song's folder";
  }
}

TEST_F(SMFileTest, RowsLieOnAGridOf192PerMeasure) {
  std::vector<std::string> twelve(12, "0000");
  // Twelve rows share the 192 steps of a measure, 16 steps each, so the second row lies at step
  // 16. With 48 steps to a beat that is a third of a beat.
  twelve[1] = "0100";
  twelve.push_back(",");
  SMFile file(smLines(tags(), afterMeasures(0, [&] {
                        auto body = std::vector<std::string>{"1000", "0100", "0010", "0001", ","};
                        body.insert(body.end(), twelve.begin(), twelve.end());
                        return body;
                      }())));
  auto chart = convert(file);
  ASSERT_TRUE(chart);
  const json& notes0 = (*chart)["song"]["notes"][0]["sectionNotes"];
  ASSERT_EQ(notes0.size(), 4u);
  // Four rows put one note on each beat. At 120 bpm row r is beat r at r * 500 ms, and its note
  // sits in lane r.
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(notes0[r][4], r);
    EXPECT_EQ(notes0[r][0], r * 500.0);
    EXPECT_EQ(notes0[r][1], r);
    EXPECT_EQ(notes0[r][2], 0);
    EXPECT_EQ(notes0[r][3], 0);
  }
  const json& notes1 = (*chart)["song"]["notes"][1]["sectionNotes"];
  ASSERT_EQ(notes1.size(), 1u);
  // The second measure starts at beat 4, and a third of a beat is added. It has no exact double,
  // hence the small tolerance.
  EXPECT_NEAR(notes1[0][4].get<double>(), 4 + 1.0 / 3, 1e-12);  // row step 16
}

TEST_F(SMFileTest, NotesAreTimedByTheTempoList) {
  SMFile file(smLines(tags("0=120,64=150"), afterMeasures(16, {"1000", ",", "0001", ";"})));
  auto chart = convert(file);
  ASSERT_TRUE(chart);
  // 16 measures are 64 beats, at 500 ms each 32000 ms. From there the tempo is 150, so the four
  // beats of the next measure take 4 * 400 = 1600 ms and lead to 33600.
  EXPECT_EQ((*chart)["song"]["notes"][16]["sectionNotes"][0][0], 32000);
  EXPECT_EQ((*chart)["song"]["notes"][17]["sectionNotes"][0][0], 33600);
  EXPECT_EQ((*chart)["song"]["notes"][17]["startTime"], 33600);
  // The song's own bpm is the first tempo of the list; the second appears only as an event.
  EXPECT_EQ((*chart)["song"]["bpm"], 120);
  EXPECT_EQ((*chart)["song"]["eventObjects"].size(), 2u);
}

TEST_F(SMFileTest, HoldsSitInTheSectionOfTheirTail) {
  SMFile file(smLines(tags(), {"0200", "0000", "4000", "0000", ",", "0000", "0000", "0300", "3000", ";"}));
  auto chart = convert(file);
  ASSERT_TRUE(chart);
  // Both heads are in this measure, but a hold is written only when its tail is reached, because
  // its length is unknown until then. Its time and beat are still those of the head.
  EXPECT_TRUE((*chart)["song"]["notes"][0]["sectionNotes"].empty());
  // Head in row 0 of measure 0, tail in row 2 of measure 1 at 120 bpm; the
  // roll from row 2 ends in row 3.
  EXPECT_EQ((*chart)["song"]["notes"][1]["sectionNotes"],
            json::parse("[[0, 1, 3000, 0, 0], [1000, 0, 2500, 0, 2]]"));
}

TEST_F(SMFileTest, ATailWithoutHeadStartsAtZero) {
  // The "3" in the second row closes a hold that never began. It becomes a note from time 0 up to
  // the tail, 500 ms long, on beat 0.
  SMFile file(smLines(tags(), {"0000", "0030", "2000", "2000", ",", "3000", ";"}));
  auto chart = convert(file);
  ASSERT_TRUE(chart);
  // The heads in rows 2 and 3 are not here, since their tail comes in the next measure. There the
  // later head counts: it starts at 1500 ms and the tail at beat 4 is 2000 ms, so the length is
  // 500.
  EXPECT_EQ((*chart)["song"]["notes"][0]["sectionNotes"], json::parse("[[0, 2, 500, 0, 0]]"));
  // A second head replaces the first.
  EXPECT_EQ((*chart)["song"]["notes"][1]["sectionNotes"], json::parse("[[1500, 0, 500, 0, 3]]"));
}

TEST_F(SMFileTest, CarriageReturnRowsConvertLikePlainOnes) {
  // The carriage return is a fifth character in each row and must not turn into a note of the
  // chart.
  SMFile withCr(smLines(tags(), {"1000\r", "0100\r", ",\r"}));
  auto a = convert(withCr);
  SMFile plain(smLines(tags(), {"1000", "0100", ","}));
  auto b = convert(plain);
  ASSERT_TRUE(a && b);
  // Only the record of the text each was made from differs.
  EXPECT_NE((*a)["song"][SMFile::SOURCE_MEMBER], (*b)["song"][SMFile::SOURCE_MEMBER]);
  (*a)["song"].erase(SMFile::SOURCE_MEMBER);
  (*b)["song"].erase(SMFile::SOURCE_MEMBER);
  EXPECT_EQ(*a, *b);
}

TEST_F(SMFileTest, DoubleChartsUseEightLanesAndNoPlayerSections) {
  SMFile file(smLines(tags(), {"10000001", ",", "00001000", ";"}, "     dance-double:"));
  auto chart = convert(file);
  ASSERT_TRUE(chart);
  // In a double chart the eight lanes cover both sides, so no section is marked as the player's;
  // the single chart below does mark its section.
  for (const json& section : (*chart)["song"]["notes"]) EXPECT_FALSE(section["mustHitSection"].get<bool>());
  // The second note of the first row comes from its last column, lane 7.
  EXPECT_EQ((*chart)["song"]["notes"][0]["sectionNotes"][1][1], 7);
  SMFile single(smLines(tags(), {"1000", ";"}));
  auto s = convert(single);
  EXPECT_TRUE((*s)["song"]["notes"][0]["mustHitSection"].get<bool>());
}

TEST_F(SMFileTest, TheConvertedChartIsAGameChart) {
  SMFile file(smLines(tags(), {"1000", ",", "0100", ",", "0010", ";"}));
  auto text = file.convertToQVX((out_.path / "converted.json").string());
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\n \"song\": {"), std::string::npos);  // indented by one blank
  const json chart = json::parse(*text)["song"];
  EXPECT_EQ(chart["song"], "Re");
  EXPECT_EQ(chart["player2"], "gf");
  EXPECT_EQ(chart["chartVersion"], "BQE1");
  // The written text says false, yet after loading the flag is true, because parsing sets it; the
  // last checks show both steps.
  EXPECT_FALSE(chart["validScore"].get<bool>());
  EXPECT_EQ(chart["eventObjects"], json::parse(R"([{"name": "0SM", "position": 0, "value": 120, "type": "BPM Change"}])"));
  const json& sections = chart["notes"];
  ASSERT_EQ(sections.size(), 3u);
  // Sections touch: each one ends where the next begins. Eight beats at 500 ms put the end of the
  // second at 4000 ms.
  EXPECT_EQ(sections[0]["endTime"], sections[1]["startTime"]);
  EXPECT_EQ(sections[1]["endTime"], 4000);
  EXPECT_TRUE(sections[2]["endTime"].is_null());  // infinity
  EXPECT_EQ(sections[2]["lengthInSteps"], 16);

  // The text goes through the same loader and conversion as any chart, which proves that the game
  // can read what was written here.
  SongData song = Song::conversionChecks(Song::loadFromJsonRAW(*text));
  ASSERT_TRUE(song);
  EXPECT_TRUE(song.validScore());
  EXPECT_EQ(song.sections()[1].sectionNotes()[0].strumTime(), 2000);
}

TEST_F(SMFileTest, AnInvalidFileGetsAnEmptyChart) {
  // The chart type is refused on reading, but the conversion still writes a chart: one without
  // sections, events and version. A caller has to look at isValid, since getting a text back does
  // not mean success.
  SMFile file(smLines(tags(), {"1000", ";"}, "     pump-single:"));
  auto chart = convert(file);
  ASSERT_TRUE(chart);
  EXPECT_TRUE((*chart)["song"]["notes"].empty());
  EXPECT_TRUE((*chart)["song"]["eventObjects"].empty());
  EXPECT_EQ((*chart)["song"]["chartVersion"], "");
}

TEST_F(SMFileTest, NotesBeforeTheFirstTempoRejectTheFile) {
  // The header is in order, so reading succeeds. Only the conversion finds that the note at beat 0
  // lies before the first tempo at beat 4 and has no time.
  SMFile file(smLines(tags("4=120"), {"1000", "0000", ",", "0100", ";"}));
  ASSERT_TRUE(file.isValid);
  alerts.clear();
  EXPECT_FALSE(convert(file));
  EXPECT_FALSE(written());
  // A failed conversion also marks the file itself as invalid, not just its result.
  EXPECT_FALSE(file.isValid);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].title, "SM File loading");

  // An empty first measure still leaves its section untimed.
  SMFile empty(smLines(tags("4=120"), {",", "0100", ";"}));
  EXPECT_FALSE(convert(empty));
  EXPECT_FALSE(written());
}

TEST_F(SMFileTest, GeneratedSampleConverts) {
  const char* source = std::getenv("PXE_SOURCE_DIR");
  // The variable may be unset, and building a path from a null pointer is undefined, so an empty
  // path takes its place.
  const fs::path tree = source ? fs::path(source) / "gen" : fs::path();
  // The sample is made by another step. Where it is absent the test is skipped, so a missing asset
  // tree does not count as an error.
  if (!source || !fs::exists(tree / "assets/sm/smsample/smsample.sm")) GTEST_SKIP() << "no generated asset tree";
  RootAt root(tree);
  auto file = SMFile::loadFile("assets/sm/smsample/smsample.sm");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->isValid);
  EXPECT_TRUE(alerts.empty());
  auto chart = convert(*file);
  ASSERT_TRUE(chart);
  EXPECT_TRUE(Song::loadFromJsonRAW(chart->dump()));
}

// `count` measures of `rows` rows each (the first row of each holding a
// note in the first column), separated by ",".
std::vector<std::string> measuresOf(size_t count, size_t rows, const std::string& empty = "0000") {
  std::vector<std::string> body;
  for (size_t m = 0; m < count; ++m) {
    if (m) body.emplace_back(",");
    // The first column is replaced rather than added, so the row keeps the width of the empty row
    // it is given: four or eight columns.
    for (size_t r = 0; r < rows; ++r) body.push_back(r ? empty : "1" + empty.substr(1));
  }
  // Separators stand only between the measures and the semicolon closes the last one, so the file
  // has exactly count measures.
  body.emplace_back(";");
  return body;
}

// Every row has exactly the chart's columns and every measure at most 192
// rows: a row or measure past them refuses the whole file with one alert
// naming the file, the line and the measure.
TEST_F(SMFileTest, RowsAndMeasuresPastTheirLimitsRefuseTheFile) {
  const std::string single = "     dance-single:", twin = "     dance-double:";
  // Takes the body by value and returns the changed copy, so the rows of the table do not affect
  // each other.
  auto withRow = [](std::vector<std::string> body, size_t at, const std::string& row) {
    body[at] = row;
    return body;
  };
  // Lines before the body: the header tags (5), a blank, the comment and
  // six chart lines; the body's first line is line 14 of the file.
  struct Case {
    const char* what;
    std::vector<std::string> body;
    std::string chartType;
    const char* where;  // "line N (measure M)", or nullptr when the file is read
    const char* why;
  };
  const std::vector<Case> cases = {
      {"four columns", measuresOf(2, 4), single, nullptr, nullptr},
      {"eight columns of a double chart", measuresOf(2, 4, "00000000"), twin, nullptr, nullptr},
      {"a carriage return after the columns", withRow(measuresOf(2, 4), 6, "0000\r"), single, nullptr, nullptr},
      {"192 rows", measuresOf(2, SMFile::MAX_ROWS_PER_MEASURE), single, nullptr, nullptr},
      {"a fifth column", withRow(measuresOf(2, 4), 6, "00001"), single, "line 20 (measure 2)",
       "the row \"00001\" has 5 columns; a dance-single row has 4"},
      {"three columns", withRow(measuresOf(2, 4), 1, "100"), single, "line 15 (measure 1)",
       "the row \"100\" has 3 columns; a dance-single row has 4"},
      {"four columns of a double chart", measuresOf(1, 4), twin, "line 14 (measure 1)",
       "the row \"1000\" has 4 columns; a dance-double row has 8"},
      {"a ninth column of a double chart", withRow(measuresOf(1, 4, "00000000"), 3, "000000001"), twin,
       "line 17 (measure 1)", "has 9 columns; a dance-double row has 8"},
      {"a blank row", withRow(measuresOf(1, 4), 2, ""), single, "line 16 (measure 1)", "has 0 columns"},
      {"a row led by a blank", withRow(measuresOf(1, 4), 2, " 0000"), single, "line 16 (measure 1)", "has 5 columns"},
      {"two carriage returns", withRow(measuresOf(1, 4), 2, "0000\r\r"), single, "line 16 (measure 1)",
       "the row \"0000\\r\" has 5 columns"},
      {"a row of 100,000 notes", withRow(measuresOf(1, 4), 2, std::string(100000, '1')), single,
       "line 16 (measure 1)", "... (100000 bytes)\" has 100000 columns"},
      {"193 rows", measuresOf(2, SMFile::MAX_ROWS_PER_MEASURE + 1), single, "line 206 (measure 1)",
       "the measure has 193 rows; a measure has at most 192"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    alerts.clear();
    SMFile file(smLines(tags(), c.body, c.chartType), "assets/sm/x/x.sm");
    if (!c.where) {
      EXPECT_TRUE(file.isValid);
      EXPECT_TRUE(alerts.empty());
      // The rows that are read all hold two measures.
      EXPECT_EQ(file.measures.size(), 2u);
      continue;
    }
    EXPECT_FALSE(file.isValid);
    EXPECT_TRUE(file.measures.empty());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "SM File loading (Re)");
    // The message has to begin with the file and the place, hence the comparison with position 0.
    EXPECT_EQ(alerts[0].message.find(std::string("assets/sm/x/x.sm, ") + c.where + ": "), 0u) << alerts[0].message;
    EXPECT_NE(alerts[0].message.find(c.why), std::string::npos) << alerts[0].message;
    // The row of 100,000 notes is the one that matters here: quoted whole, it would fill the
    // alert.
    EXPECT_LT(alerts[0].message.size(), 400u) << "a huge row is quoted cut short";
    // A carriage return in the quoted row is spelled out as backslash and "r" instead of being
    // passed on raw.
    EXPECT_EQ(alerts[0].message.find('\r'), std::string::npos);
  }
}

// Each measure becomes a section: a file holds as many as the chart reader
// takes, and its text as many as the chart's cap.
TEST_F(SMFileTest, AFileHoldsAsManyMeasuresAsAChartHoldsSections) {
  const size_t limit = SMFile::maxMeasures();
  EXPECT_EQ(limit, chartlimits::kMaxSections);
  for (size_t count : {limit, limit + 1}) {
    SCOPED_TRACE(count);
    alerts.clear();
    // Each comma closes one measure, even an empty one, so this many lines make exactly this many
    // measures.
    std::vector<std::string> body(count, ",");
    SMFile file(smLines(tags(), body), "x.sm");
    if (count == limit) {
      EXPECT_TRUE(file.isValid);
      EXPECT_EQ(file.measures.size(), limit);
      continue;
    }
    EXPECT_FALSE(file.isValid);
    EXPECT_TRUE(file.measures.empty());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].message.find("x.sm, line " + std::to_string(13 + count) + " (measure " +
                                     std::to_string(count) + "): the chart has more than " + std::to_string(limit) +
                                     " measures"),
              std::string::npos)
        << alerts[0].message;
  }
}

TEST_F(SMFileTest, ATempoListOutOfBeatOrderRefusesTheFile) {
  struct Case {
    const char* bpms;
    bool valid;
  };
  // Two tempos on the same beat are allowed, a step back is not. NaN is neither smaller nor larger
  // than any beat, so a plain comparison would let it through, and it needs a row of its own.
  const Case cases[] = {{"0=120,4=150,8=90", true}, {"0=120,4=150,4=90", true}, {"0=120,8=150,4=90", false},
                        {"0=120,nan=150", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpms);
    alerts.clear();
    SMFile file(smLines(tags(c.bpms), measuresOf(1, 4)), "x.sm");
    EXPECT_EQ(file.isValid, c.valid);
    // The header stays readable after a refusal, and its problem tells why.
    ASSERT_TRUE(file.header);
    EXPECT_EQ(file.header->problem.has_value(), !c.valid);
  }
}

// Many tempo changes are looked up by halving the list: each note and each
// section keeps the time the segment-by-segment lookup gives.
TEST_F(SMFileTest, NotesUnderManyTemposKeepTheirTimes) {
  std::string bpms;
  // 300 tempos half a beat apart reach up to beat 149.5, so 40 measures of four beats pass through
  // all of them. The tempos jump between 90 and 219, so a lookup that picks a neighbouring segment
  // gives a different time.
  for (int half = 0; half < 300; ++half)
    bpms += (half ? "," : "") + std::to_string(half * 0.5) + "=" + std::to_string(90 + (half * 37) % 130);
  std::vector<std::string> body = measuresOf(40, 8, "0000");
  // The first row of each measure keeps its single note and the seven others get two, which makes
  // 1 + 7 * 2 = 15 notes per measure.
  for (std::string& row : body)
    if (row == "0000") row = "0101";
  SMFile file(smLines(tags(bpms, "0.25"), body));
  ASSERT_TRUE(file.isValid);
  ASSERT_EQ(TimingStruct::AllTimings.size(), 300u);
  auto chart = convert(file);
  ASSERT_TRUE(chart);
  const json& sections = (*chart)["song"]["notes"];
  ASSERT_EQ(sections.size(), 40u);
  size_t checked = 0;
  for (size_t i = 0; i < sections.size(); ++i) {
    SCOPED_TRACE(i);
    // The chart's text keeps 15 digits; a wrong segment is milliseconds off.
    const double close = 1e-6;
    // Section i starts at beat 4 * i, so its time can be looked up on its own and compared.
    EXPECT_NEAR(sections[i]["startTime"].get<double>(), TimingStruct::getTimeFromBeat(4.0 * static_cast<double>(i)),
                close);
    for (const json& n : sections[i]["sectionNotes"]) {
      // The note's own beat column is put through the single lookup, which must lead back to its
      // time column.
      EXPECT_NEAR(n[0].get<double>(), TimingStruct::getTimeFromBeat(n[4].get<double>()), close) << n.dump();
      ++checked;
    }
  }
  // Makes sure that the inner loop really saw every note; a chart without notes would pass the
  // checks above unnoticed.
  EXPECT_EQ(checked, 40u * 15);
}

// The converted chart's text is held to a cap: a text of the cap's size is
// written, one byte less and nothing is; a chart far past the cap stops at
// the measure where its notes alone must pass it.
TEST_F(SMFileTest, TheConvertedChartIsHeldToItsCap) {
  const std::vector<std::string> body = measuresOf(20, 16, "1111");
  // A first conversion without a cap of its own shows how long the text is, so the rows below can
  // set the cap to the exact byte.
  SMFile sizing(smLines(tags(), body));
  const std::optional<std::string> whole = sizing.convertToQVX((out_.path / "sizing.json").string());
  ASSERT_TRUE(whole);
  struct Case {
    size_t cap;
    bool written;
    const char* message;
  };
  // One byte too few is noticed only once the text is complete. With a quarter of the size the
  // notes alone pass the cap on the way, and the message names the measure reached.
  const Case cases[] = {
      {whole->size(), true, nullptr},
      {whole->size() - 1, false, "x.sm: its converted chart would be larger than the "},
      {whole->size() / 4, false, "x.sm: at measure "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cap);
    alerts.clear();
    // Removes the file of the row before, which written() would otherwise take for this row's
    // result.
    fs::remove(out_.path / "converted.json");
    SMFile file(smLines(tags(), body), "x.sm");
    const auto text = file.convertToQVX((out_.path / "converted.json").string(), c.cap);
    EXPECT_EQ(text.has_value(), c.written);
    EXPECT_EQ(written(), c.written);
    if (c.written) {
      EXPECT_EQ(*text, *whole);
      EXPECT_TRUE(alerts.empty());
      continue;
    }
    // The file was valid after reading; it is passing the cap during the conversion that changes
    // this.
    EXPECT_FALSE(file.isValid);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message.find(c.message), 0u) << alerts[0].message;
  }
}

// A converted chart is used again only when it records the very text of
// the file and this converter; anything else is made again.
TEST_F(SMFileTest, AConvertedChartIsKeptOnlyForTheTextItWasMadeFrom) {
  const fs::path tree = out_.path / "tree";
  fs::create_directories(tree / "sm");
  RootAt root(tree);
  const std::vector<std::string> lines = smLines(tags(), measuresOf(2, 4));
  SMFile source(lines);
  const std::optional<std::string> made = source.convertToQVX((tree / "sm" / "made.json").string());
  ASSERT_TRUE(made);
  SMFile other(smLines(tags(), measuresOf(3, 4)));
  const std::optional<std::string> foreign = other.convertToQVX((tree / "sm" / "foreign.json").string());
  ASSERT_TRUE(foreign);
  // The fingerprint depends on the text of the file, so one measure more has to change it.
  EXPECT_NE(source.fingerprint, other.fingerprint);

  auto changed = [&](size_t line, const std::string& text) {
    std::vector<std::string> l = lines;
    l[line] = text;
    return l;
  };
  auto withoutMember = [&] {
    std::string text = *made;
    const size_t at = text.find("\"" + SMFile::SOURCE_MEMBER + "\"");
    // The two extra characters are the quotes around the name. The member is renamed and its value
    // kept, so the text stays valid JSON and still holds the right fingerprint, only under another
    // name.
    text.replace(at, SMFile::SOURCE_MEMBER.size() + 2, "\"other\"");
    return text;
  };
  std::string quotedElsewhere = *foreign;
  // Puts the source's fingerprint in place of a "Re" in the other file's chart, four characters
  // with its quotes. The text now holds the fingerprint, but its own source member still names the
  // other file, so a plain search of the text would be fooled.
  quotedElsewhere.replace(quotedElsewhere.find("\"Re\""), 4, "\"" + source.fingerprint + "\"");
  struct Case {
    const char* what;
    std::vector<std::string> file;
    std::optional<std::string> converted;  // none: no converted file
    bool kept;
  };
  // Index 13 is the first row of the body, after five tags and eight fixed lines. Even a carriage
  // return added there changes the fingerprint, although it would lead to the same notes.
  const std::vector<Case> cases = {
      {"the same text", lines, *made, true},
      {"no converted file", lines, std::nullopt, false},
      {"one changed note", changed(13, "0100"), *made, false},
      {"one more byte", changed(13, "1000\r"), *made, false},
      {"a chart made from another file", lines, *foreign, false},
      {"a chart from before the fingerprints", lines, withoutMember(), false},
      {"the fingerprint outside its member", lines, quotedElsewhere, false},
      {"a damaged chart", lines, made->substr(0, made->size() / 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed for every row, so the one without a converted file does not find that of the row
    // before.
    fs::remove(tree / "sm" / "converted.json");
    if (c.converted) std::ofstream(tree / "sm" / "converted.json", std::ios::binary) << *c.converted;
    SMFile file(c.file);
    const SongData kept = file.keptConversion("sm/converted.json");
    EXPECT_EQ(static_cast<bool>(kept), c.kept);
    // Both sides are loaded and then saved. The written text itself would not match, because
    // loading turns its validScore from false to true.
    if (c.kept) { EXPECT_EQ(kept.toChartText(1), Song::loadFromJsonRAW(*made).toChartText(1)); }
  }

  // Past the chart cap the file is not read at all (sparse: no room taken).
  std::ofstream(tree / "sm" / "converted.json", std::ios::binary) << *made;
  // The front of the file is still the matching chart and only zero bytes follow, so nothing but
  // the size speaks against using it. The limit in the message, 33554432 bytes, is 32 * 1024 *
  // 1024.
  fs::resize_file(tree / "sm" / "converted.json", Song::MAX_CHART_BYTES + 1);
  const size_t before = logged().size();
  EXPECT_FALSE(source.keptConversion("sm/converted.json"));
  EXPECT_TRUE(loggedHas({logged().begin() + static_cast<std::ptrdiff_t>(before), logged().end()},
                        "larger than 33554432 bytes: sm/converted.json"));
}

}  // namespace
}  // namespace game::test

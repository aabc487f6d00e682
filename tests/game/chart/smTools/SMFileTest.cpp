#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/chart/ChartFixture.h"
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
  return {"#TITLE:Re:Zero;", "#SUBTITLE:ignored;", "#MUSIC:My Song.OGG;", "#OFFSET:" + offset + ";",
          "#BPMS:" + bpms + ";"};
}

// `count` empty four-row measures followed by the given rows.
std::vector<std::string> afterMeasures(int count, std::vector<std::string> rows) {
  std::vector<std::string> body;
  for (int i = 0; i < count; ++i) body.insert(body.end(), {"0000", "0000", "0000", "0000", ","});
  body.insert(body.end(), rows.begin(), rows.end());
  return body;
}

class SMFileTest : public ChartFixture {
 protected:
  std::optional<json> convert(SMFile& file) {
    std::optional<std::string> text = file.convertToQVX((out_.path / "converted.json").string());
    if (!text) return std::nullopt;
    std::ifstream in(out_.path / "converted.json");
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(written, *text);
    return json::parse(*text);
  }
  bool written() const { return fs::exists(out_.path / "converted.json"); }

  ScratchFolder out_;
};

TEST_F(SMFileTest, HeaderTagsAndMeasures) {
  SMFile file(smLines(tags(), {"1000", "0M00", "0000", "0001", ",", "0000", ";", "1111"}));
  EXPECT_TRUE(file.isValid);
  EXPECT_FALSE(file.isDouble);
  EXPECT_TRUE(alerts.empty());
  EXPECT_EQ(file.header->TITLE, "Re");  // a value is cut at its own colon
  EXPECT_EQ(file.header->MUSIC, "My_Song.OGG");
  EXPECT_EQ(file.header->OFFSET, "0.000");
  EXPECT_EQ(file.header->BPMS, "0.000=120.000");
  ASSERT_EQ(file.measures.size(), 2u);
  EXPECT_EQ(file.measures[0]._measure, (std::vector<std::string>{"1000", "0M00", "0000", "0001", ""}));
  ASSERT_EQ(file.measures[0].notes.size(), 16u);
  EXPECT_EQ(file.measures[0].notes[5].data, "M");
  EXPECT_EQ(file.measures[0].notes[5].lane, 1);
  EXPECT_EQ(file.measures[1]._measure, (std::vector<std::string>{"0000", ""}));
}

TEST_F(SMFileTest, TempoListSpreadOverLinesBuildsChainedSegments) {
  SMFile file(smLines({"#TITLE:t;", "#MUSIC:a.ogg;", "#OFFSET:0.5;", "#BPMS:0.000=120.000", ",64.000=150.000", ";"},
                      {"0000", ","}));
  ASSERT_TRUE(file.isValid);
  ASSERT_EQ(TimingStruct::AllTimings.size(), 2u);
  const TimingStruct& a = *TimingStruct::AllTimings[0];
  const TimingStruct& b = *TimingStruct::AllTimings[1];
  EXPECT_EQ(a.startBeat, 0);
  EXPECT_EQ(a.endBeat, 64);
  EXPECT_EQ(a.length, 32);
  EXPECT_EQ(a.startTime, -0.5);
  EXPECT_EQ(b.startBeat, 64);
  EXPECT_EQ(b.startStep, 256);
  EXPECT_EQ(b.startTime, 31.5);
  const std::vector<Event> events = {Event("0SM", 0, 120, "BPM Change"), Event("64SM", 64, 150, "BPM Change")};
  EXPECT_EQ(file.header->changeEvents, events);
  EXPECT_EQ(file.header->getBPM(64), 150);
  EXPECT_EQ(file.header->getBPM(63.9), 120);
  EXPECT_EQ(file.header->getBPM(-1), 120);
}

TEST_F(SMFileTest, EventNamesRoundTheBeat) {
  SMHeader header({"#BPMS:0=100,4.5=120,7.25=90"});
  EXPECT_EQ(header.changeEvents[1].name, "5SM");
  EXPECT_EQ(header.changeEvents[2].name, "7SM");
  // The last entry in list order wins, sorted or not.
  SMHeader unsorted({"#BPMS:8=200,0=100"});
  EXPECT_EQ(unsorted.getBPM(10), 100);
  EXPECT_EQ(unsorted.getBPM(-5), 200);
}

TEST_F(SMFileTest, CarriageReturnsStayInTheRows) {
  SMFile file(smLines(tags(), {"1000\r", "0000\r", ",\r"}));
  ASSERT_TRUE(file.isValid);
  ASSERT_EQ(file.measures[0].notes.size(), 10u);
  EXPECT_EQ(file.measures[0].notes[4].data, "\r");
  EXPECT_EQ(file.measures[0].notes[4].lane, 4);
}

TEST_F(SMFileTest, FilesTheReaderRefuses) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* title;
    const char* message;
  };
  const std::vector<std::string> twoNotes = [] {
    auto l = smLines(tags(), {"0000", ","});
    l.push_back("#NOTES:");
    return l;
  }();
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
    TimingStruct::clearTimings();
    SMFile file(c.lines);
    EXPECT_FALSE(file.isValid);
    EXPECT_TRUE(file.measures.empty());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, c.title);
    EXPECT_EQ(alerts[0].message.substr(0, std::string(c.message).size()), c.message);
  }
  // The tempo segments are built before the checks, and stay.
  EXPECT_EQ(TimingStruct::AllTimings.size(), 1u);
}

TEST_F(SMFileTest, DoubleChartsNeedTheColon) {
  SMFile twin(smLines(tags(), {"00000000", ","}, "     dance-double:"));
  EXPECT_TRUE(twin.isValid);
  EXPECT_TRUE(twin.isDouble);
  SMFile single(smLines(tags(), {"0000", ","}, "     dance-single dance-double"));
  EXPECT_TRUE(single.isValid);
  EXPECT_FALSE(single.isDouble);
}

TEST_F(SMFileTest, SeparatorsInARowGiveAnEmptyMeasure) {
  SMFile file(smLines(tags(), {"1000", ",", ",", "0100", ";", "0010"}));
  ASSERT_EQ(file.measures.size(), 3u);
  EXPECT_EQ(file.measures[1]._measure, std::vector<std::string>{""});
  EXPECT_TRUE(file.measures[1].notes.empty());
}

// The asset root moved to a folder of the test's own, and put back.
struct RootAt {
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
  const std::string chart = "#TITLE:t;\n#MUSIC:a.ogg;\n#BPMS:0=120;\n\n//\n#NOTES:\n dance-single:\n\n\n\n\n1001\n;\n";
  std::ofstream(tree / "sm" / "song.sm", std::ios::binary) << chart;
  std::ofstream(outside / "song.sm", std::ios::binary) << chart;
  fs::create_symlink(outside / "song.sm", tree / "sm" / "linked.sm");
  // Sparse: a file one byte over the limit takes no room on the disk.
  std::ofstream(tree / "sm" / "huge.sm", std::ios::binary) << chart;
  fs::resize_file(tree / "sm" / "huge.sm", SMFile::MAX_BYTES + 1);
  fs::create_directories(tree / "sm" / "folder.sm");
  RootAt root(tree);

  struct Case {
    const char* id;
    const char* message;  // a part of the line that names why; none when read
  };
  const Case cases[] = {
      {"sm/song.sm", nullptr},
      {"sm/none.sm", "StepMania file sm/none.sm could not be read"},
      {"sm/linked.sm", "leads outside the asset folder: sm/linked.sm"},
      {"sm/huge.sm", "larger than 8388608 bytes: sm/huge.sm"},
      {"sm/folder.sm", "not a regular file: sm/folder.sm"},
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
    const std::vector<std::string> lines(logged().begin() + static_cast<std::ptrdiff_t>(before), logged().end());
    EXPECT_TRUE(loggedHas(lines, c.message)) << (lines.empty() ? "nothing logged" : lines.back());
  }
}

TEST_F(SMFileTest, TheMusicIsNamedInsideTheSongsFolderOrRefused) {
  struct Case {
    const char* music;
    std::optional<std::string> id;
    const char* why;
  };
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
    const size_t before = logged().size();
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
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(notes0[r][4], r);
    EXPECT_EQ(notes0[r][0], r * 500.0);
    EXPECT_EQ(notes0[r][1], r);
    EXPECT_EQ(notes0[r][2], 0);
    EXPECT_EQ(notes0[r][3], 0);
  }
  const json& notes1 = (*chart)["song"]["notes"][1]["sectionNotes"];
  ASSERT_EQ(notes1.size(), 1u);
  EXPECT_NEAR(notes1[0][4].get<double>(), 4 + 1.0 / 3, 1e-12);  // row step 16
}

TEST_F(SMFileTest, NotesAreTimedByTheTempoList) {
  SMFile file(smLines(tags("0=120,64=150"), afterMeasures(16, {"1000", ",", "0001", ";"})));
  auto chart = convert(file);
  ASSERT_TRUE(chart);
  EXPECT_EQ((*chart)["song"]["notes"][16]["sectionNotes"][0][0], 32000);
  EXPECT_EQ((*chart)["song"]["notes"][17]["sectionNotes"][0][0], 33600);
  EXPECT_EQ((*chart)["song"]["notes"][17]["startTime"], 33600);
  EXPECT_EQ((*chart)["song"]["bpm"], 120);
  EXPECT_EQ((*chart)["song"]["eventObjects"].size(), 2u);
}

TEST_F(SMFileTest, HoldsSitInTheSectionOfTheirTail) {
  SMFile file(smLines(tags(), {"0200", "0000", "4000", "0000", ",", "0000", "0000", "0300", "3000", ";"}));
  auto chart = convert(file);
  ASSERT_TRUE(chart);
  EXPECT_TRUE((*chart)["song"]["notes"][0]["sectionNotes"].empty());
  // Head in row 0 of measure 0, tail in row 2 of measure 1 at 120 bpm; the
  // roll from row 2 ends in row 3.
  EXPECT_EQ((*chart)["song"]["notes"][1]["sectionNotes"],
            json::parse("[[0, 1, 3000, 0, 0], [1000, 0, 2500, 0, 2]]"));
}

TEST_F(SMFileTest, ATailWithoutHeadStartsAtZero) {
  SMFile file(smLines(tags(), {"0000", "0030", "2000", "2000", ",", "3000", ";"}));
  auto chart = convert(file);
  ASSERT_TRUE(chart);
  EXPECT_EQ((*chart)["song"]["notes"][0]["sectionNotes"], json::parse("[[0, 2, 500, 0, 0]]"));
  // A second head replaces the first.
  EXPECT_EQ((*chart)["song"]["notes"][1]["sectionNotes"], json::parse("[[1500, 0, 500, 0, 3]]"));
}

TEST_F(SMFileTest, CarriageReturnRowsConvertLikePlainOnes) {
  SMFile withCr(smLines(tags(), {"1000\r", "0100\r", ",\r"}));
  auto a = convert(withCr);
  SMFile plain(smLines(tags(), {"1000", "0100", ","}));
  auto b = convert(plain);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
}

TEST_F(SMFileTest, DoubleChartsUseEightLanesAndNoPlayerSections) {
  SMFile file(smLines(tags(), {"10000001", ",", "00001000", ";"}, "     dance-double:"));
  auto chart = convert(file);
  ASSERT_TRUE(chart);
  for (const json& section : (*chart)["song"]["notes"]) EXPECT_FALSE(section["mustHitSection"].get<bool>());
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
  EXPECT_FALSE(chart["validScore"].get<bool>());
  EXPECT_EQ(chart["eventObjects"], json::parse(R"([{"name": "0SM", "position": 0, "value": 120, "type": "BPM Change"}])"));
  const json& sections = chart["notes"];
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0]["endTime"], sections[1]["startTime"]);
  EXPECT_EQ(sections[1]["endTime"], 4000);
  EXPECT_TRUE(sections[2]["endTime"].is_null());  // infinity
  EXPECT_EQ(sections[2]["lengthInSteps"], 16);

  SongData song = Song::conversionChecks(Song::loadFromJsonRAW(*text));
  ASSERT_TRUE(song);
  EXPECT_TRUE(song.validScore());
  EXPECT_EQ(song.sections()[1].sectionNotes()[0].strumTime(), 2000);
}

TEST_F(SMFileTest, AnInvalidFileGetsAnEmptyChart) {
  SMFile file(smLines(tags(), {"1000", ";"}, "     pump-single:"));
  auto chart = convert(file);
  ASSERT_TRUE(chart);
  EXPECT_TRUE((*chart)["song"]["notes"].empty());
  EXPECT_TRUE((*chart)["song"]["eventObjects"].empty());
  EXPECT_EQ((*chart)["song"]["chartVersion"], "");
}

TEST_F(SMFileTest, NotesBeforeTheFirstTempoRejectTheFile) {
  SMFile file(smLines(tags("4=120"), {"1000", "0000", ",", "0100", ";"}));
  ASSERT_TRUE(file.isValid);
  alerts.clear();
  EXPECT_FALSE(convert(file));
  EXPECT_FALSE(written());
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
  const fs::path tree = source ? fs::path(source) / "gen" : fs::path();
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

}  // namespace
}  // namespace game::test

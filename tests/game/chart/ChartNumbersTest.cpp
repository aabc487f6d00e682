/*
 * Holds the number limits of both song readers to exact values, one altered number at a time,
 * checking what is read and what is logged. The JSON cases start from default ChartParts, change a
 * fragment, join the fragments into one document and read it through Song. The StepMania cases
 * write a small file under a scratch asset root and read it through SMFile, which also fills the
 * global TimingStruct segments. Each read runs inside linesOf, which returns just the log lines
 * that read added, so many cases can share one fixture log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ChartFixture.h"
#include "game/chart/ChartLimits.h"
#include "game/chart/Song.h"
#include "game/chart/TimingStruct.h"
#include "game/chart/smTools/SMFile.h"
#include "game/chart/smTools/SMHeader.h"
#include "platform/assets/Assets.h"

// Every number a song file brings, at each edge of its range and one past
// it, through the real chart reader and the StepMania reader: a song-wide
// number out of range refuses the file, a note's drops the note, each with
// one line that names the file, the field and the value.

namespace game::test {
namespace {

namespace fs = std::filesystem;

// One chart text: the song fields, one section, and its notes; each part
// given as JSON text.
struct ChartParts {
  // The defaults are all in range, so a row that spoils one fragment has only that number to be
  // refused or dropped for. A fragment carries no outer braces or outer commas, since text() adds
  // them; an empty song or section would leave a stray comma and make the JSON invalid.
  std::string song = R"("bpm": 120, "speed": 2)";
  std::string section = R"("lengthInSteps": 16, "mustHitSection": true)";
  // Two good notes, so a chart that reads whole has at least two, while a row that spoils the
  // second is left with one.
  std::string notes = "[1000, 1, 0], [2000, 5, 500]";
  std::string events;

  std::string text() const {
    // Without events the eventObjects key is left out altogether, rather than written as an empty
    // list.
    std::string eventList = events.empty() ? "" : R"(, "eventObjects": [)" + events + "]";
    // The section fragment lands in the same object as sectionNotes, and the event list lands
    // inside the inner song object, beside notes.
    return R"({"song": {"song": "numbers", )" + song + R"(, "notes": [{"sectionNotes": [)" + notes + "], " +
           section + "}]" + eventList + "}}";
  }
};

// The rows' outcome: read whole, read without some notes, or refused.
enum class Outcome { Read, NotesDropped, Refused };

// One case of the table: `change` edits a fresh ChartParts, `outcome` says what must come back,
// and `message` is searched for within the logged line, so it may be just the telling part of it.
struct Row {
  const char* what;
  std::function<void(ChartParts&)> change;
  Outcome outcome;
  std::string message;  // a part of the one line logged; empty when none
};

// The number comes as JSON text rather than a double, so that a case can also pass 1e999, null, a
// quoted text or a list.
std::string tempo(const std::string& bpm) { return R"("bpm": )" + bpm + R"(, "speed": 2)"; }
std::string speed(const std::string& s) { return R"("bpm": 120, "speed": )" + s; }
std::string steps(const std::string& n) { return R"("mustHitSection": true, "lengthInSteps": )" + n; }
// Sets changeBPM along with bpm, so that the section really asks for a tempo change and its tempo
// is put to use.
std::string sectionTempo(const std::string& bpm) {
  return R"("lengthInSteps": 16, "changeBPM": true, "bpm": )" + bpm;
}
// A sound change at beat 0 goes first, so the one under test is the second in the list and the
// messages call it event 1.
std::string tempoEvent(const std::string& position, const std::string& bpm) {
  return R"({"name": "Init BPM", "position": 0, "value": 120, "type": "BPM Change"}, )"
         R"({"name": "change", "position": )" +
         position + R"(, "value": )" + bpm + R"(, "type": "BPM Change"})";
}
// The sound note at 1000 ms comes first. The note under test is therefore "note 1" in the
// messages, and exactly one note must remain when it is dropped.
std::string note(const std::string& time, const std::string& lane, const std::string& hold) {
  return "[1000, 1, 0], [" + time + ", " + lane + ", " + hold + "]";
}
// The comma goes in front of each item but the first, so the list never ends in one: "x" three
// times gives "x, x, x", and a count of 0 gives an empty text.
std::string repeated(const std::string& item, size_t count) {
  std::string all;
  for (size_t i = 0; i < count; ++i) all += (i ? ", " : "") + item;
  return all;
}

// Adds to the shared fixture a way to look at the log of a single read, and a way to print those
// lines when a check fails.
class ChartNumbersTest : public ChartFixture {
 protected:
  // The new lines logged by `read`.
  std::vector<std::string> linesOf(const std::function<void()>& read) {
    // The size is taken before the read and used as the start of the copy, so lines of earlier
    // rows are skipped. This relies on `read` only adding to the end of the log, never clearing
    // it.
    const size_t before = logged().size();
    read();
    return std::vector<std::string>(logged().begin() + static_cast<std::ptrdiff_t>(before), logged().end());
  }
  // Builds the text shown beside a failed line count. An empty list gives a phrase of its own, so
  // that the failure message doesn't end in a blank.
  static std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all.empty() ? "nothing logged" : all;
  }
};

// Counts what the reader kept across all sections, which is how the tests tell a dropped note from
// a kept one.
size_t noteCount(const SongData& song) {
  size_t n = 0;
  for (const SectionData& section : song.sections()) n += section.sectionNotes().size();
  return n;
}

TEST_F(ChartNumbersTest, EachNumberOfAChartIsHeldToItsRange) {
  // Most limits come as a pair, with the edge value read and a value just past it turned away. A
  // null tempo and a missing speed are read as well, but a number in quotes, such as "2", is
  // refused. The limits stand as literals in the expected messages, so changing one in the reader
  // means changing its rows here.
  const std::vector<Row> rows = {
      {"the reference chart", [](ChartParts&) {}, Outcome::Read, ""},
      // The tempo, each edge alone.
      {"tempo at its lowest", [](ChartParts& c) { c.song = tempo("20"); }, Outcome::Read, ""},
      {"tempo under its lowest", [](ChartParts& c) { c.song = tempo("19.99"); }, Outcome::Refused,
       "tempo 19.99 is not a number from 20 to 1000 bpm"},
      {"tempo at its highest", [](ChartParts& c) { c.song = tempo("1000"); }, Outcome::Read, ""},
      {"tempo over its highest", [](ChartParts& c) { c.song = tempo("1000.01"); }, Outcome::Refused,
       "tempo 1000.01 is not"},
      {"tempo 0", [](ChartParts& c) { c.song = tempo("0"); }, Outcome::Refused, "tempo 0 is not"},
      {"a negative tempo", [](ChartParts& c) { c.song = tempo("-120"); }, Outcome::Refused, "tempo -120 is not"},
      {"a vanishing tempo", [](ChartParts& c) { c.song = tempo("1e-300"); }, Outcome::Refused, "tempo 1e-300 is not"},
      {"an overflowing tempo", [](ChartParts& c) { c.song = tempo("1e999"); }, Outcome::Refused, "number overflow"},
      {"a tempo as a text", [](ChartParts& c) { c.song = tempo(R"("fast")"); }, Outcome::Refused,
       "tempo \"fast\" is not"},
      {"a tempo of nothing", [](ChartParts& c) { c.song = tempo("null"); }, Outcome::Read, ""},
      {"a tempo of a list", [](ChartParts& c) { c.song = tempo("[120]"); }, Outcome::Refused, "tempo a list is not"},
      // The scroll speed.
      {"speed at its lowest", [](ChartParts& c) { c.song = speed("0.1"); }, Outcome::Read, ""},
      {"speed under its lowest", [](ChartParts& c) { c.song = speed("0.09"); }, Outcome::Refused,
       "scroll speed 0.09 is not a number from 0.1 to 10"},
      {"speed at its highest", [](ChartParts& c) { c.song = speed("10"); }, Outcome::Read, ""},
      {"speed over its highest", [](ChartParts& c) { c.song = speed("10.01"); }, Outcome::Refused,
       "scroll speed 10.01"},
      {"a speed as a text", [](ChartParts& c) { c.song = speed(R"("2")"); }, Outcome::Refused, "scroll speed \"2\""},
      {"no speed (older charts)", [](ChartParts& c) { c.song = R"("bpm": 120)"; }, Outcome::Read, ""},
      // A section's length and tempo change.
      {"a section at its fewest steps", [](ChartParts& c) { c.section = steps("1"); }, Outcome::Read, ""},
      {"a section of no steps", [](ChartParts& c) { c.section = steps("0"); }, Outcome::Refused,
       "section length 0 of section 0 is not a number from 1 to 64 steps"},
      {"a section at its most steps", [](ChartParts& c) { c.section = steps("64"); }, Outcome::Read, ""},
      {"a section one step too long", [](ChartParts& c) { c.section = steps("65"); }, Outcome::Refused,
       "section length 65"},
      {"a section of a part step", [](ChartParts& c) { c.section = steps("16.5"); }, Outcome::Refused,
       "section length 16.5"},
      {"a section's tempo at its lowest", [](ChartParts& c) { c.section = sectionTempo("20"); }, Outcome::Read, ""},
      {"a section's tempo under its lowest", [](ChartParts& c) { c.section = sectionTempo("19.99"); },
       Outcome::Refused, "tempo 19.99 of section 0"},
      {"a section's tempo over its highest", [](ChartParts& c) { c.section = sectionTempo("1000.01"); },
       Outcome::Refused, "tempo 1000.01 of section 0"},
      {"a section's tempo NaN as a text", [](ChartParts& c) { c.section = sectionTempo(R"("NaN")"); },
       Outcome::Refused, "tempo \"NaN\" of section 0"},
      // Tempo changes of the events.
      {"a tempo change at the last beat", [](ChartParts& c) { c.events = tempoEvent("60000", "150"); },
       Outcome::Read, ""},
      {"a tempo change past the last beat", [](ChartParts& c) { c.events = tempoEvent("60000.5", "150"); },
       Outcome::Refused, "tempo change beat 60000.5 of event 1 is not a number from 0 to 60000 beats"},
      {"a tempo change before the first beat", [](ChartParts& c) { c.events = tempoEvent("-0.5", "150"); },
       Outcome::Refused, "tempo change beat -0.5 of event 1"},
      {"a tempo change to 0", [](ChartParts& c) { c.events = tempoEvent("8", "0"); }, Outcome::Refused,
       "tempo 0 of event 1"},
      {"a tempo change to a text", [](ChartParts& c) { c.events = tempoEvent("8", R"("x")"); }, Outcome::Refused,
       "tempo \"x\" of event 1"},
      {"a scroll change of nothing",
       [](ChartParts& c) { c.events = R"({"name": "s", "position": 4, "value": 0, "type": "Scroll Speed Change"})"; },
       Outcome::Refused, "scroll speed 0 of event 0"},
      // A note's time, lane and hold: the note goes, the chart stays.
      {"a note at its earliest", [](ChartParts& c) { c.notes = note("-10000", "1", "0"); }, Outcome::Read, ""},
      {"a note before its earliest", [](ChartParts& c) { c.notes = note("-10000.01", "1", "0"); },
       Outcome::NotesDropped, "note time -10000.01 (section 0, note 1) is not a number from -10000 to 3600000 ms"},
      {"a note at its latest", [](ChartParts& c) { c.notes = note("3600000", "1", "0"); }, Outcome::Read, ""},
      {"a note after its latest", [](ChartParts& c) { c.notes = note("3600000.01", "1", "0"); },
       Outcome::NotesDropped, "note time 3600000.01"},
      {"a note at 1e300 ms", [](ChartParts& c) { c.notes = note("1e300", "1", "0"); }, Outcome::NotesDropped,
       "note time 1e+300"},
      {"a note at a text", [](ChartParts& c) { c.notes = note(R"("soon")", "1", "0"); }, Outcome::NotesDropped,
       "note time \"soon\""},
      {"a note at the first lane", [](ChartParts& c) { c.notes = note("3000", "0", "0"); }, Outcome::Read, ""},
      {"a note before the first lane", [](ChartParts& c) { c.notes = note("3000", "-1", "0"); },
       Outcome::NotesDropped, "lane -1 (section 0, note 1) is not a number from 0 to 15"},
      {"a note at the last lane", [](ChartParts& c) { c.notes = note("3000", "15", "0"); }, Outcome::Read, ""},
      {"a note past the last lane", [](ChartParts& c) { c.notes = note("3000", "16", "0"); }, Outcome::NotesDropped,
       "lane 16"},
      {"a note between lanes", [](ChartParts& c) { c.notes = note("3000", "1.5", "0"); }, Outcome::NotesDropped,
       "lane 1.5"},
      {"a hold of a negative length", [](ChartParts& c) { c.notes = note("3000", "1", "-0.01"); },
       Outcome::NotesDropped, "hold length -0.01 (section 0, note 1) is not a number from 0 to 60000 ms"},
      {"a hold at its longest", [](ChartParts& c) { c.notes = note("3000", "1", "60000"); }, Outcome::Read, ""},
      {"a hold past its longest", [](ChartParts& c) { c.notes = note("3000", "1", "60000.01"); },
       Outcome::NotesDropped, "hold length 60000.01"},
      {"a hold of 1e9 ms", [](ChartParts& c) { c.notes = note("3000", "1", "1e9"); }, Outcome::NotesDropped,
       "hold length 1000000000"},
      {"a hold of a text", [](ChartParts& c) { c.notes = note("3000", "1", R"("long")"); }, Outcome::NotesDropped,
       "hold length \"long\""},
      {"a note that is no list", [](ChartParts& c) { c.notes = "[1000, 1, 0], 42"; }, Outcome::NotesDropped,
       "note 42 (section 0, note 1), which is no list"},
      // The counts.
      {"notes at their most", [](ChartParts& c) { c.notes = repeated("[1000, 1]", chartlimits::kMaxNotes); },
       Outcome::Read, ""},
      {"one note too many", [](ChartParts& c) { c.notes = repeated("[1000, 1]", chartlimits::kMaxNotes + 1); },
       Outcome::Refused, "10001 notes, more than the 10000 a chart may hold"},
      {"events at their most",
       [](ChartParts& c) {
         // The copies are all alike and share beat 0, so this row also shows that repeated events
         // are neither refused nor logged while their count is within the limit.
         c.events = repeated(R"({"name": "e", "position": 0, "value": 120, "type": "BPM Change"})",
                             chartlimits::kMaxEvents);
       },
       Outcome::Read, ""},
      {"one event too many",
       [](ChartParts& c) {
         // Each event is sound by itself, so only their number can refuse the file. The message
         // spells out 5001 and 5000, which ties this row to the present value of kMaxEvents.
         c.events = repeated(R"({"name": "e", "position": 0, "value": 120, "type": "BPM Change"})",
                             chartlimits::kMaxEvents + 1);
       },
       Outcome::Refused, "5001 events, more than the 5000"},
  };
  // The first row changes nothing. If it fails, the defaults themselves are at fault, and the
  // failures after it say little about their own numbers.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new ChartParts for each row keeps one row's change from reaching the next.
    ChartParts parts;
    row.change(parts);
    SongData song;
    // The last argument is the name the log line must carry; the text itself comes from memory, so
    // no such file has to exist.
    const auto lines = linesOf([&] { song = Song::loadFromJsonRAW(parts.text(), nullptr, "songs/numbers.json"); });
    if (row.outcome == Outcome::Refused) {
      EXPECT_FALSE(song);
    } else {
      // An ASSERT, since noteCount goes on to use the song. A failure here ends the whole test, so
      // the later rows don't run.
      ASSERT_TRUE(song);
      if (row.outcome == Outcome::NotesDropped) { EXPECT_EQ(noteCount(song), 1u) << "only the bad note goes"; }
      // At least two rather than exactly two, because the row with the most notes reads 10000 of
      // them.
      if (row.outcome == Outcome::Read) { EXPECT_GE(noteCount(song), 2u); }
    }
    // Silence is checked too: a chart whose row expects no message must not log a single line,
    // even though it was read.
    if (row.message.empty()) {
      EXPECT_TRUE(lines.empty()) << joined(lines);
    } else {
      // Exactly one line, whether the file is refused or a note is dropped. It has to be an ASSERT
      // because lines[0] is read next, which would be undefined on an empty list.
      ASSERT_EQ(lines.size(), 1u) << joined(lines);
      EXPECT_NE(lines[0].find("songs/numbers.json"), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find(row.message), std::string::npos) << lines[0];
    }
  }
}

// A section made of a thousand broken notes logs one line for all.
TEST_F(ChartNumbersTest, ManyBrokenNotesMakeOneLine) {
  ChartParts parts;
  // A time of 1e300 is a valid double but far past the latest note time of 3600000 ms, so each of
  // the 1000 copies is dropped for its range and not for its syntax. Only the leading note is
  // left.
  parts.notes = "[1000, 1, 0], " + repeated("[1e300, 1, 0]", 1000);
  SongData song;
  const auto lines = linesOf([&] { song = Song::loadFromJsonRAW(parts.text(), nullptr, "songs/many.json"); });
  ASSERT_TRUE(song);
  EXPECT_EQ(noteCount(song), 1u);
  ASSERT_EQ(lines.size(), 1u) << joined(lines);
  // The line gives the total left out, so the count is checked as well as the single line.
  EXPECT_NE(lines[0].find("1000 notes are left out"), std::string::npos) << lines[0];
}

// The chart file's reader: the file's name on the line, cut and escaped.
TEST_F(ChartNumbersTest, TheChartFileIsNamedOnItsLine) {
  ScratchFolder tree;
  // The asset root is shared by the whole program, so the old one is kept here to be put back
  // after the read.
  const fs::path root = kit::Assets::root();
  kit::Assets::setRoot(tree.path);
  // The two names given to loadFromJson below, folder and chart, must lead to this path under the
  // root.
  fs::create_directories(tree.path / "assets/data/numbers");
  ChartParts parts;
  // A tempo of 0 is good JSON with a bad value, so the refusal comes from the range check and not
  // from a missing or broken file.
  parts.song = tempo("0");
  // The stream is a temporary, destroyed at the end of this statement, so the file is written out
  // and closed before it is read.
  std::ofstream(tree.path / "assets/data/numbers/numbers.json", std::ios::binary) << parts.text();
  SongData song;
  std::string error;
  const auto lines = linesOf([&] { song = Song::loadFromJson("numbers", "numbers", &error); });
  // Put back before the first check, so that a failing ASSERT below can't leave later tests with
  // the scratch root.
  kit::Assets::setRoot(root);
  EXPECT_FALSE(song);
  ASSERT_EQ(lines.size(), 1u) << joined(lines);
  EXPECT_NE(lines[0].find("assets/data/numbers/numbers.json could not be read: tempo 0 is not"), std::string::npos)
      << lines[0];
  // The caller gets the very text that was logged, so a change to one must be made to both.
  EXPECT_EQ(error, lines[0]);
}

// A StepMania file's offset and tempos, through the file reader.
TEST_F(ChartNumbersTest, AStepManiaHeadersNumbersAreHeldToTheirRanges) {
  ScratchFolder tree;
  // Kept because the cases below all read through the scratch root, which is set once for the
  // whole table.
  const fs::path root = kit::Assets::root();
  kit::Assets::setRoot(tree.path);
  // Builds a whole file with one dance-single chart of a single row, so only the two header values
  // vary. The offset is written in seconds while the messages report milliseconds: 10.001 becomes
  // 10001 ms.
  auto smText = [](const std::string& offset, const std::string& bpms) {
    return "#TITLE:t;\n#MUSIC:a.ogg;\n#OFFSET:" + offset + ";\n#BPMS:" + bpms +
           ";\n\n//\n#NOTES:\n dance-single:\n\n\n\n\n1001\n;\n";
  };
  std::string manyTempos;
  // The loop includes the limit itself and so makes one entry too many: with 5000 allowed, beats 0
  // to 5000 give 5001 tempos. Rising beats keep the order check from refusing the list first.
  for (size_t i = 0; i <= chartlimits::kMaxTempoChanges; ++i)
    manyTempos += (i ? "," : "") + std::to_string(i) + "=120";
  // Cutting at the last comma removes exactly one entry and leaves the list at its limit.
  const std::string mostTempos = manyTempos.substr(0, manyTempos.rfind(','));
  struct Case {
    const char* what;
    std::string offset, bpms;
    std::string message;  // empty: read
  };
  // Entries count from 0 in the messages. Two tempos at one beat are read, but a beat lower than
  // the one before it is refused, as 4 after 8. A tempo that is no number is reported as NaN,
  // unlike an offset, whose text is quoted.
  const std::vector<Case> cases = {
      {"the reference file", "0", "0=120", ""},
      {"no offset", "", "0=120", ""},
      {"a blank offset", " \t", "0=120", ""},
      {"offset at its earliest", "-10", "0=120", ""},
      {"offset before its earliest", "-10.001", "0=120",
       "#OFFSET \"-10.001\" is -10001 ms, not a number from -10000 to 10000 ms"},
      {"offset at its latest", "10", "0=120", ""},
      {"offset after its latest", "10.001", "0=120", "#OFFSET \"10.001\" is 10001 ms"},
      {"offset -1e300", "-1e300", "0=120", "#OFFSET \"-1e300\""},
      {"offset 1e308", "1e308", "0=120", "#OFFSET \"1e308\""},
      {"offset as a text", "soon", "0=120", "#OFFSET \"soon\""},
      {"tempo at its lowest", "0", "0=20", ""},
      {"tempo under its lowest", "0", "0=19.99", "#BPMS entry 0: tempo 19.99 is not a number from 20 to 1000 bpm"},
      {"tempo at its highest", "0", "0=1000", ""},
      {"tempo over its highest", "0", "0=1000.01", "#BPMS entry 0: tempo 1000.01"},
      {"tempo 0", "0", "0=0", "tempo 0"},
      {"tempo 1e-300", "0", "0=1e-300", "tempo 1e-300"},
      {"tempo as a text", "0", "0=fast", "tempo NaN"},
      {"a later tempo of 0", "0", "0=120,8=0", "#BPMS entry 1: tempo 0"},
      {"tempos out of beat order", "0", "0=120,8=140,4=160", "#BPMS entry 2: beat 4 comes before the entry"},
      {"two tempos at one beat", "0", "0=120,8=140,8=160", ""},
      {"a tempo before the first beat", "0", "-1=120", "#BPMS entry 0: beat -1"},
      {"tempos at their most", "0", mostTempos, ""},
      {"one tempo too many", "0", manyTempos, "#BPMS holds 5001 tempos, more than the 5000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One file is written over for each case; `trunc` drops the old content, and the temporary
    // stream closes before the read.
    std::ofstream(tree.path / "song.sm", std::ios::binary | std::ios::trunc) << smText(c.offset, c.bpms);
    std::shared_ptr<SMFile> file;
    const auto lines = linesOf([&] { file = SMFile::loadFile("song.sm"); });
    if (c.message.empty()) {
      // Must stop the test on null, as the next line dereferences the pointer.
      ASSERT_NE(file, nullptr) << joined(lines);
      EXPECT_TRUE(file->isValid);
      // A successful load leaves its tempo segments in the global list, which is why the loop
      // clears it after each case.
      EXPECT_FALSE(TimingStruct::AllTimings.empty());
      EXPECT_TRUE(lines.empty()) << joined(lines);
    } else {
      EXPECT_EQ(file, nullptr);
      EXPECT_TRUE(TimingStruct::AllTimings.empty()) << "a refused header builds no tempo segments";
      ASSERT_EQ(lines.size(), 1u) << joined(lines);
      EXPECT_NE(lines[0].find("StepMania file song.sm is refused: "), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    }
    // Without this, the segments of a case that was read would still be there for a refused one
    // after it, whose check for an empty list would then fail.
    TimingStruct::clearTimings();
  }
  kit::Assets::setRoot(root);
}

}  // namespace
}  // namespace game::test
